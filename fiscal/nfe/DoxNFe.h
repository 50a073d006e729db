#pragma once
// Componente da NF-e (modelo 55) e da NFC-e (modelo 65): as configurações da
// NF-e, o prefixo do modelo e o namespace do leiaute, os nomes de schema dos
// serviços, o estado do componente enquanto um web service roda e a busca na
// tabela de serviços por leiaute (com as autorizadoras de contingência
// SVC-AN e SVC-RS).
//
// É dono da lista de notas carregadas, do pedido de eventos, do pedido de
// inutilização e do orquestrador dos web services; a impressão (DANFE) é só
// ligada. Monta também o QR-Code da NFC-e e a chave de contingência.
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QString>

#include <cstdint>
#include <memory>

class NotaFiscal;
class TNotasFiscais;
class TNFe;
class TEventoNFe;
class TinutNFe;
class TWebServices;
class TDoxDFeDANFeReport;

// Falhas próprias do componente da NF-e.
class EDoxNFeException : public EDoxDFeException {
public:
    using EDoxDFeException::EDoxDFeException;
};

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

    // Objetos próprios.
    TNotasFiscais& NotasFiscais() { return *m_NotasFiscais; }
    const TNotasFiscais& NotasFiscais() const { return *m_NotasFiscais; }
    TEventoNFe& EventoNFe() { return *m_EventoNFe; }
    TinutNFe& InutNFe() { return *m_InutNFe; }
    TWebServices& WebServices() { return *m_WebServices; }

    // Impressão ligada (não é do componente). Trocar desfaz a ligação de
    // volta da anterior e faz a da nova.
    TDoxDFeDANFeReport* DANFE() const { return m_DANFE; }
    void SetDANFE(TDoxDFeDANFeReport* danfe);

    // Códigos de situação: autorizada (100, 120, 150) e cancelada (101, 135,
    // 151, 155).
    static bool CstatConfirmada(int cStat);
    static bool CstatProcessado(int cStat);
    static bool CstatCancelada(int cStat);
    // Serviço de autorização (leiaute 3.10 em diante; a NFC-e 3.10 do
    // estado 13 ainda usa a recepção).
    static bool EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int cUF);

    // Caminho do schema do serviço do leiaute na versão ("" sem schema).
    QString GerarNomeArqSchema(TLayOut layOut, double versao);
    // Caminho do schema de um evento (existindo o arquivo ou não); "" com versão 0.
    QString GerarNomeArqSchemaEvento(TSchemaNFe schema, double versao);

    // Código de 36 dígitos do segundo código de barras do DANFE em contingência.
    QString GerarChaveContingencia(const TNFe& nfe) const;

    // --- QR-Code da NFC-e e URL de consulta
    QString GetURLQRCode(const TNFe& nfe);
    // O QR-Code que GetURLQRCode dá para a nota leva o DigestValue da
    // assinatura (só existe depois de assinar), pelo modelo antes de escrito.
    bool QRCodeLevaDigest(const TNFe& nfe);
    QString GetURLConsulta(int cUF, TDoxTipoAmbiente ambiente, double versao);
    static TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode versaoQR, TpcnVersaoDF versaoDF);
    QString GerarURLQRCodeV1(const TNFe& nfe);
    QString GerarURLQRCodeV2(const TNFe& nfe);
    QString GerarURLQRCodeV3(const TNFe& nfe);

    // Envia as notas carregadas (até 50; a NFC-e vai sozinha e síncrona):
    // assina, valida e passa o lote ao orquestrador; com imprimir, imprime as
    // autorizadas. Falso quando algum passo falhou.
    bool Enviar(const QString& lote, bool imprimir = true, bool sincrono = false, bool zipado = false);
    // O mesmo envio, sem imprimir, para quem já assinou e validou as notas
    // (Assinar e Validar) e não mexeu nelas depois: vai o texto assinado
    // guardado, sem gerar, assinar e validar tudo de novo. Nota ainda sem
    // assinatura é assinada e validada aqui, como em Enviar.
    bool EnviarAssinadas(const QString& lote, bool sincrono = false, bool zipado = false);

    // Envia EventoNFe (até 20 eventos), completando sequência, ambiente,
    // chave, autor e protocolo pelas notas carregadas.
    bool EnviarEvento(qint64 lote);

    // Distribuição de DF-e (UF do autor, CNPJ/CPF, último NSU, NSU, chave);
    // resposta diferente de 137/138 vai para GerarErro com o motivo.
    bool DistribuicaoDFe(int cUFAutor, const QString& CNPJCPF, const QString& ultNSU, const QString& NSU,
        const QString& chNFe);
    bool DistribuicaoDFePorUltNSU(int cUFAutor, const QString& CNPJCPF, const QString& ultNSU)
    {
        return DistribuicaoDFe(cUFAutor, CNPJCPF, ultNSU, QString(), QString());
    }
    bool DistribuicaoDFePorChaveNFe(int cUFAutor, const QString& CNPJCPF, const QString& chNFe)
    {
        return DistribuicaoDFe(cUFAutor, CNPJCPF, QString(), QString(), chNFe);
    }

    // Impressão dos eventos e da inutilização pela impressão ligada.
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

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

    // Endereço do QR-Code na tabela de serviços (seção do modelo da nota).
    QString URLQRCode(const TNFe& nfe, double versao);
    // Token (IdCSC) e CSC para as versões 1 e 2; sem eles a nota não pode
    // ter QR-Code válido e a operação falha com mensagem clara.
    void ConferirCSC() const;
    TDoxDFeDANFeReport& DANFEObrigatorio();

    TStatusDoxNFe m_Status = TStatusDoxNFe::stIdle;
    TDoxDFeDANFeReport* m_DANFE = nullptr;
    std::unique_ptr<TNotasFiscais> m_NotasFiscais;
    std::unique_ptr<TEventoNFe> m_EventoNFe;
    std::unique_ptr<TinutNFe> m_InutNFe;
    std::unique_ptr<TWebServices> m_WebServices;
};
