#pragma once
// Componente da NF-e (modelo 55) e da NFC-e (modelo 65): as configurações da
// NF-e, o prefixo do modelo e o namespace do leiaute, os nomes de schema dos
// serviços, o estado do componente enquanto um web service roda e a busca na
// tabela de serviços por leiaute (com as autorizadoras de contingência
// SVC-AN e SVC-RS).
//
// Ainda não tem a lista de notas, os eventos, a inutilização nem o
// orquestrador dos web services: os serviços são criados pelo chamador com
// este componente como dono.
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QString>

#include <cstdint>

// O que o componente está fazendo (os números 5, 10, 12 e 13 não são usados).
enum class TStatusDoxNFe : uint8_t {
    stIdle = 0,
    stNFeStatusServico = 1,
    stNFeRecepcao = 2,
    stNFeRetRecepcao = 3,
    stNFeConsulta = 4,
    stNFeInutilizacao = 6,
    stNFeRecibo = 7,
    stNFeCadastro = 8,
    stNFeEmail = 9,
    stNFeEvento = 11,
    stAdmCSCNFCe = 14,
    stDistDFeInt = 15,
    stEnvioWebService = 16,
};

class TDoxNFe : public TDoxDFe {
public:
    TDoxNFe();
    ~TDoxNFe() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TDoxDFe::Configuracoes()); }
    const TConfiguracoesNFe& Configuracoes() const
    {
        return static_cast<const TConfiguracoesNFe&>(TDoxDFe::Configuracoes());
    }

    // "NFe" ou "NFCe", conforme o modelo configurado.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // Serviço -> leiaute -> schema ("NfeStatusServico" -> "consStatServ");
    // serviço sem leiaute (ou leiaute sem schema) dá "".
    QString NomeServicoToNomeSchema(const QString& servico) const override;
    // Com o estado "e-mail" enquanto envia; volta ao ocioso também na falha.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        const QStringList& sCC = {}, const QStringList& Anexos = {}, QIODevice* StreamNFe = nullptr,
        const QString& NomeArq = QString(), const QStringList& sReplyTo = {}, const QStringList& sBCC = {}) override;

    // Estado; a troca para um valor diferente chama OnStatusChange.
    TStatusDoxNFe Status() const { return m_Status; }
    void SetStatus(TStatusDoxNFe valor);

    // Versão que a tabela dá para o serviço do leiaute, escrita "0.00"
    // (UF, ambiente, modelo e VersaoDF das configurações).
    using TDoxDFe::LerVersaoDeParams;
    QString LerVersaoDeParams(TLayOut layOut);
    // Endereço, WSDL e ação SOAP do serviço do leiaute. A seção vem do modelo,
    // da forma de emissão (SVC-AN/SVC-RS) ou da UF, e do ambiente; a versão
    // parte de VersaoDF e volta com a achada.
    void LerServicoDeParams(TLayOut layOut, double& versao, QString& url, QString& servico, QString& soapAction);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    // Parte da UF na seção da tabela: "SVC-AN"/"SVC-RS" em contingência.
    QString UFDaSecao() const;

    TStatusDoxNFe m_Status = TStatusDoxNFe::stIdle;
};
