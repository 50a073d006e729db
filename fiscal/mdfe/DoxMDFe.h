#pragma once
// Componente do MDF-e: as configurações do MDF-e, os manifestos carregados,
// o pedido de evento em preparo, os web services e a ligação com o
// componente de impressão do DAMDFE. Oferece o envio de um manifesto e de um
// evento, a URL do QR-Code, a classificação dos códigos de resposta e a
// busca de schemas, versões e endereços dos serviços.
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"
#include "fiscal/mdfe/DoxMDFeConfiguracoes.h"

#include <QString>

class QIODevice;
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace mdfe {

class TManifestos;
class TEventoMDFe;
class TWebServices;
class TDoxMDFe;

// Exceção própria do MDF-e (validação dos manifestos).
class EDoxMDFeException : public EDoxDFeException {
public:
    using EDoxDFeException::EDoxDFeException;
};

// O que o componente está fazendo.
enum class TStatusMDFe : uint8_t {
    smOcioso, smStatusServico, smRecepcao, smRetRecepcao, smConsulta, smRecibo, smEmail, smEvento, smDistDFeInt,
    smEnvioWebService,
};

// Dados extras do DAMDFE: valor total (aceito, não impresso) e a relação
// dos documentos transportados.
enum class TDadosExtrasMDFe : uint8_t { deValorTotal, deRelacaoDFe };

class TConjuntoDadosExtrasMDFe {
public:
    TConjuntoDadosExtrasMDFe() = default;
    TConjuntoDadosExtrasMDFe(std::initializer_list<TDadosExtrasMDFe> itens)
    {
        for (TDadosExtrasMDFe i : itens) Incluir(i);
    }
    bool Contem(TDadosExtrasMDFe item) const { return (m_bits & Bit(item)) != 0; }
    void Incluir(TDadosExtrasMDFe item) { m_bits |= Bit(item); }
    void Excluir(TDadosExtrasMDFe item) { m_bits &= uint8_t(~Bit(item)); }

private:
    static uint8_t Bit(TDadosExtrasMDFe item) { return uint8_t(1u << unsigned(item)); }
    uint8_t m_bits = 0;
};

// Base do componente de impressão do DAMDFE e dos eventos: as configurações
// do DAMDFE e a ligação com o componente do MDF-e, nos dois sentidos. As
// operações de impressão falham nesta classe (a mensagem é o nome da
// operação); a impressão concreta as substitui. mdfe nulo: os manifestos
// carregados, ou os eventos do pedido de evento.
class TDoxMDFeDAMDFeClass : public TDoxDFeReport {
public:
    TDoxMDFeDAMDFeClass();
    ~TDoxMDFeDAMDFeClass() override;

    virtual void ImprimirDAMDFe(TMDFe* mdfe = nullptr);
    virtual void ImprimirDAMDFePDF(TMDFe* mdfe = nullptr);
    virtual void ImprimirDAMDFePDF(QIODevice* stream, TMDFe* mdfe = nullptr);
    virtual void ImprimirEVENTO(TMDFe* mdfe = nullptr);
    virtual void ImprimirEVENTOPDF(TMDFe* mdfe = nullptr);
    virtual void ImprimirEVENTOPDF(QIODevice* stream, TMDFe* mdfe = nullptr);

    // Ligação de volta ao componente do MDF-e (posta por TDoxMDFe::SetDAMDFE).
    TDoxMDFe* MDFe() const { return m_MDFe; }
    TDoxMDFe* DoxMDFe() const { return m_MDFe; }
    void SetMDFe(TDoxMDFe* componente) { SetDoxMDFe(componente); }
    // Liga (ou desliga, com nulo) o componente do MDF-e, nos dois sentidos.
    void SetDoxMDFe(TDoxMDFe* componente);
    // Só um componente do MDF-e é aceito: outro lança "DAMDFe deve ser do tipo TDoxMDFe".
    void SetDoxMDFe(TDoxDFe* componente);

    bool ImprimeHoraSaida = false;
    QString ImprimeHoraSaida_Hora;
    TDoxTipoImpressao TipoDAMDFe = TDoxTipoImpressao::tiSemGeracao;
    // Não vazio: impresso no lugar do protocolo guardado.
    QString Protocolo;
    bool Cancelada = false;
    bool Encerrado = false;
    TConjuntoDadosExtrasMDFe ImprimeDadosExtras{TDadosExtrasMDFe::deValorTotal, TDadosExtrasMDFe::deRelacaoDFe};
    bool ExibirMunicipioDescarregamento = false;

    // "|" sem componente ligado; senão a quebra de linha dos web services.
    QString QuebradeLinha() const;
    // A pasta estendida pelas regras de pasta do MDF-e do componente ligado
    // (data, literal "MDFe" e emitente do primeiro manifesto carregado).
    QString FormatarPathPDF(const QString& pasta) override;

private:
    friend class TDoxMDFe;
    TDoxMDFe* m_MDFe = nullptr;
};

class TDoxMDFe : public TDoxDFe {
public:
    TDoxMDFe();
    ~TDoxMDFe() override;

    TConfiguracoesMDFe& Configuracoes() { return static_cast<TConfiguracoesMDFe&>(TDoxDFe::Configuracoes()); }
    const TConfiguracoesMDFe& Configuracoes() const
    {
        return static_cast<const TConfiguracoesMDFe&>(TDoxDFe::Configuracoes());
    }

    TManifestos& Manifestos() { return *m_Manifestos; }
    TEventoMDFe& EventoMDFe() { return *m_EventoMDFe; }
    TWebServices& WebServices() { return *m_WebServices; }

    // Componente de impressão (não é do componente; pode ser nulo).
    TDoxMDFeDAMDFeClass* DAMDFE() const { return m_DAMDFE; }
    void SetDAMDFE(TDoxMDFeDAMDFeClass* damdfe);
    // O componente de impressão foi destruído.
    void DAMDFERemovido(TDoxMDFeDAMDFeClass* damdfe);

    TStatusMDFe Status() const { return m_Status; }
    // A troca para um valor diferente chama OnStatusChange.
    void SetStatus(TStatusMDFe valor);

    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // Serviço -> leiaute -> schema ("MDFeStatusServico" -> "consStatServMDFe").
    QString NomeServicoToNomeSchema(const QString& servico) const override;
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        const QStringList& sCC = {}, const QStringList& Anexos = {}, QIODevice* StreamNFe = nullptr,
        const QString& NomeArq = QString(), const QStringList& sReplyTo = {}, const QStringList& sBCC = {}) override;

    // Envia o único manifesto carregado (assina e valida antes).
    bool Enviar(const QString& ALote, bool Imprimir = true, bool ASincrono = true);
    // Envia o único evento de EventoMDFe.
    bool EnviarEvento(qint64 idLote);
    void ImprimirEvento();
    void ImprimirEventoPDF();

    // URL do QR-Code do manifesto (com a assinatura da chave em contingência).
    QString GerarURLQRCode(const TMDFe& mdfe);

    static bool CstatConfirmada(int cStat);
    static bool CstatProcessado(int cStat);
    static bool CstatCancelado(int cStat);

    // Schema do modal pelo conteúdo de infModal.
    static TSchemaMDFe SchemaDoModal(const QString& xml);
    // Pasta dos schemas + nome + "_v" + versão "0.00" + ".xsd"; "" para versão 0.
    QString ArquivoSchema(TSchemaMDFe schema, double versao) const;
    QString ArquivoSchemaModal(const QString& xml, double versao) const;
    // Arquivo achado na pasta dos schemas para o serviço do leiaute.
    QString ArquivoSchemaDoLayout(TLayOutMDFe layOut, double versao);
    // Versão que a tabela de serviços dá para o leiaute, "0.00".
    QString VersaoServico(TLayOutMDFe layOut);
    // Versão configurada (volta com a achada) e URL do serviço do leiaute.
    void LerServicoLayout(TLayOutMDFe layOut, double& versao, QString& url);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    TDoxMDFeDAMDFeClass* m_DAMDFE = nullptr;
    std::unique_ptr<TManifestos> m_Manifestos;
    std::unique_ptr<TEventoMDFe> m_EventoMDFe;
    TStatusMDFe m_Status = TStatusMDFe::smOcioso;
    std::unique_ptr<TWebServices> m_WebServices;
};

} // namespace mdfe
