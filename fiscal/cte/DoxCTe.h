#pragma once
// Componente do CT-e: as configurações do CT-e, os conhecimentos carregados
// (CT-e, CT-e OS, GTV-e e CT-e simplificado), o lote de eventos, o pedido de
// inutilização, os web services e a ligação com o componente de impressão
// do DACTE. Oferece o envio dos conhecimentos e dos eventos, a URL do
// QR-Code, a chave de contingência, a classificação dos códigos de resposta
// e a busca de schemas, versões e endereços dos serviços.
#include "fiscal/cte/DoxCTeConfiguracoes.h"
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFe.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace cte {

class TCTe;
class TConhecimentos;
class TEventoCTe;
class TinutCTe;
class TWebServices;
class TDoxCTe;
class TDoxCTeDACTEClass;

// Exceção própria do CT-e (limites do lote, chave, modelo, leiaute, digest).
class EDoxCTeException : public EDoxDFeException {
public:
    using EDoxDFeException::EDoxDFeException;
};

// O que o componente está fazendo (os códigos 5 e 10 não são usados).
namespace StatusCTe {
constexpr int stIdle = 0;
constexpr int stCTeStatusServico = 1;
constexpr int stCTeRecepcao = 2;
constexpr int stCTeRetRecepcao = 3;
constexpr int stCTeConsulta = 4;
constexpr int stCTeInutilizacao = 6;
constexpr int stCTeRecibo = 7;
constexpr int stCTeCadastro = 8;
constexpr int stCTeEmail = 9;
constexpr int stCTeEvento = 11;
constexpr int stDistDFeInt = 12;
constexpr int stEnvioWebService = 13;
} // namespace StatusCTe

class TDoxCTe : public TDoxDFe {
public:
    TDoxCTe();
    ~TDoxCTe() override;

    TConfiguracoesCTe& Configuracoes() { return static_cast<TConfiguracoesCTe&>(TDoxDFe::Configuracoes()); }
    const TConfiguracoesCTe& Configuracoes() const
    {
        return static_cast<const TConfiguracoesCTe&>(TDoxDFe::Configuracoes());
    }

    TConhecimentos& Conhecimentos() { return *m_Conhecimentos; }
    TEventoCTe& EventoCTe() { return *m_EventoCTe; }
    TinutCTe& InutCTe() { return *m_InutCTe; }
    TWebServices& WebServices() { return *m_WebServices; }

    // Componente de impressão (não é do componente; pode ser nulo). A ligação
    // vale nos dois sentidos: o DACTE passa a apontar para este componente.
    TDoxCTeDACTEClass* DACTE() const { return m_DACTE; }
    void SetDACTE(TDoxCTeDACTEClass* dacte);
    // O componente de impressão ligado foi destruído.
    void DACTERemovido(TDoxCTeDACTEClass* dacte);

    int Status() const { return m_Status; }
    // A troca para um valor diferente chama OnStatusChange.
    void SetStatus(int valor);

    // "CTe", "GTVe", "CTeOS" ou "CTeSimp" pelo modelo das configurações.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // Serviço -> leiaute -> schema ("CTeStatusServico" -> "consStatServCTe").
    QString NomeServicoToNomeSchema(const QString& servico) const override;
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        const QStringList& sCC = {}, const QStringList& Anexos = {}, QIODevice* StreamNFe = nullptr,
        const QString& NomeArq = QString(), const QStringList& sReplyTo = {}, const QStringList& sBCC = {}) override;

    static bool CstatConfirmado(int cStat);
    static bool CstatProcessado(int cStat);
    static bool CstatCancelado(int cStat);

    // Texto do QR-Code do conhecimento (com a assinatura da chave em EPEC e FSDA).
    QString GetURLQRCode(const TCTe& cte);
    // Estado (ou autorizadora virtual) cujos endereços valem pela forma de emissão.
    QString GetUFAutorizadora() const;
    // Endereço do serviço do leiaute; a versão volta com a da tabela de serviços.
    void LerServicoDeParams(TLayOutCTe layOut, double& versao, QString& url);
    // Versão do serviço do leiaute pela tabela, "0.00".
    QString LerVersaoDeParams(TLayOutCTe layOut);
    using TDoxDFe::LerVersaoDeParams;

    // Schema do modal pelo conteúdo de infModal.
    static TSchemaCTe IdentificaSchemaModal(const QString& xml);
    // Arquivo achado na pasta dos schemas para o leiaute ("" sem schema).
    QString GerarNomeArqSchema(TLayOutCTe layOut, double versao);
    // Pasta dos schemas + nome do schema do modal + "_v" + "0.00" + ".xsd"; "" para versão 0.
    QString GerarNomeArqSchemaModal(const QString& xml, double versao) const;
    QString GerarNomeArqSchemaEvento(TSchemaCTe schema, double versao) const;

    // Chave de dados da contingência (36 dígitos, o último é o dígito verificador).
    static QString GerarChaveContingencia(const TCTe& cte);

    // Assina, valida e envia os conhecimentos carregados.
    bool Enviar(const QString& ALote, bool Imprimir = true, bool ASincrono = false);
    // Envia os eventos de EventoCTe (até 20), um pedido por evento.
    bool EnviarEvento(qint64 ALote);
    void ImprimirEvento();
    void ImprimirEventoPDF();

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    TDoxCTeDACTEClass* m_DACTE = nullptr;
    std::unique_ptr<TConhecimentos> m_Conhecimentos;
    std::unique_ptr<TEventoCTe> m_EventoCTe;
    std::unique_ptr<TinutCTe> m_InutCTe;
    std::unique_ptr<TWebServices> m_WebServices;
    int m_Status = StatusCTe::stIdle;
};

} // namespace cte
