#pragma once
// Base dos escritores de documentos fiscais: AddNode grava um valor tipado num
// elemento conferindo tamanho, ocorrência e casas decimais, e junta os
// alertas legíveis; o documento é montado mesmo com alertas.
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlDocument.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <concepts>
#include <iterator>
#include <memory>

namespace DoxXmlEscrita {
using DoxXmlValor::TFormaCampo;

// Forma e casas de cada tipo, na ordem de TTipoCampoXml; os tipos só de
// leitura ficam sem forma (elemento sem texto).
struct TFormaDoTipo {
    TFormaCampo forma;
    uint8_t casas;
};

inline constexpr TFormaDoTipo kFormasDosTipos[] = {
    {TFormaCampo::Texto, 0},          // tcTexto
    {TFormaCampo::Inteiro32, 0},      // tcInteiro
    {TFormaCampo::Inteiro64, 0},      // tcInteiro64
    {TFormaCampo::Data, 0},           // tcData
    {TFormaCampo::DataHora, 0},       // tcDataHora
    {TFormaCampo::Digitos, 0},        // tcDigitos
    {TFormaCampo::Nada, 0},           // tcDecimal1
    {TFormaCampo::Decimal, 2},        // tcDecimal2
    {TFormaCampo::Decimal, 3},        // tcDecimal3
    {TFormaCampo::Decimal, 4},        // tcDecimal4
    {TFormaCampo::Decimal, 5},        // tcDecimal5
    {TFormaCampo::Decimal, 6},        // tcDecimal6
    {TFormaCampo::Decimal, 7},        // tcDecimal7
    {TFormaCampo::Decimal, 8},        // tcDecimal8
    {TFormaCampo::Decimal, 10},       // tcDecimal10
    {TFormaCampo::Hora, 0},           // tcHora
    {TFormaCampo::DataCompacta, 0},   // tcDataCompacta
    {TFormaCampo::HoraCompacta, 0},   // tcHoraCompacta
    {TFormaCampo::DataBR, 0},         // tcDataBR
    {TFormaCampo::Nada, 0},           // tcDataSomenteLeitura
    {TFormaCampo::Booleano, 0},       // tcBooleano
    {TFormaCampo::TextoSemAjuste, 0}, // tcTextoSemAjuste
    {TFormaCampo::TextoNumerico, 0},  // tcTextoNumerico
    {TFormaCampo::Nada, 0},           // tcDataUS
    {TFormaCampo::Nada, 0},           // tcBooleanoSomenteLeitura
    {TFormaCampo::Nada, 0},           // tcDataCompactaBR
};
static_assert(std::size(kFormasDosTipos) == size_t(TTipoCampoXml::tcDataCompactaBR) + 1);

// Forma e casas do tipo (fora da tabela: sem forma).
constexpr TFormaDoTipo FormaDoTipo(TTipoCampoXml tipo)
{
    const auto i = size_t(tipo);
    return i < std::size(kFormasDosTipos) ? kFormasDosTipos[i] : TFormaDoTipo{TFormaCampo::Nada, 0};
}
} // namespace DoxXmlEscrita

// Quando o elemento Signature é escrito.
enum class TModoAssinatura : uint8_t {
    maSempre,         // sempre
    maNunca,          // nunca
    maSeAssinada,     // só com DigestValue, SignatureValue e X509Certificate preenchidos
    maSeNaoAssinada,  // só com os três vazios
};

class TDoxXmlWriterOptions {
public:
    virtual ~TDoxXmlWriterOptions() = default;

    QChar DecimalChar = QLatin1Char('.');
    bool SomenteValidar = false;   // só confere e junta alertas, sem elementos
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;       // copiado das configurações; a saída nunca tem recuo
    bool SuprimirDecimais = false;
    QString FormatoAlerta = FORMATO_ALERTA_PADRAO;
    QString QuebraLinha = QStringLiteral(";");
};

class TDoxXmlWriter {
public:
    TDoxXmlWriter();
    virtual ~TDoxXmlWriter();
    TDoxXmlWriter(const TDoxXmlWriter&) = delete;
    TDoxXmlWriter& operator=(const TDoxXmlWriter&) = delete;

    QStringList ListaDeAlertas;
    TDoxXmlDocument& Document() { return *m_document; }
    const TDoxXmlDocument& Document() const { return *m_document; }
    // Opções do escritor, criadas por CreateOptions no primeiro uso.
    TDoxXmlWriterOptions& Opcoes()
    {
        if (!m_opcoes) [[unlikely]]
            CriarOpcoes();
        return *m_opcoes;
    }
    // Prefixo dos elementos criados por CreateElement ("" = sem prefixo).
    QString Prefixo;

    // Elemento novo (prefixo + ":" + nome quando há Prefixo), não anexado.
    virtual std::unique_ptr<TDoxXmlNode> CreateElement(const QString& nome, const QString& ns = QString(),
                                                       const QString& prefixo = QString());
    // Um valor tipado num elemento, não anexado (ou nullptr). Ocorrências:
    // negativo = nada, 0 = opcional, 1 = obrigatório. Atributo: "nome=valor".
    virtual std::unique_ptr<TDoxXmlNode> AddNode(TTipoCampoXml tipo, const QString& id, const QString& tag,
                                                 int min, int max, int ocorrencias, const QVariant& valor,
                                                 const QString& descricao = QString(),
                                                 bool parseTextoXml = true,
                                                 const QString& atributo = QString());
    // Os valores mais comuns (texto e Currency) sem passar por QVariant: o
    // mesmo elemento e os mesmos alertas da forma geral, que atende todo
    // campo fora do caminho direto. As formas sem descrição ou sem atributo
    // usam um texto vazio fixo (nenhum temporário a cada campo).
    template <class TValor>
        requires(std::same_as<TValor, QString> || std::same_as<TValor, Currency>)
    [[gnu::always_inline]]
    std::unique_ptr<TDoxXmlNode> AddNode(TTipoCampoXml tipo, const QString& id, const QString& tag, int min,
                                         int max, int ocorrencias, const TValor& valor)
    {
        return AddNodeTipado(tipo, id, tag, min, max, ocorrencias, valor, kTextoVazio, true, kTextoVazio);
    }
    template <class TValor>
        requires(std::same_as<TValor, QString> || std::same_as<TValor, Currency>)
    [[gnu::always_inline]]
    std::unique_ptr<TDoxXmlNode> AddNode(TTipoCampoXml tipo, const QString& id, const QString& tag, int min,
                                         int max, int ocorrencias, const TValor& valor, const QString& descricao,
                                         bool parseTextoXml = true)
    {
        return AddNodeTipado(tipo, id, tag, min, max, ocorrencias, valor, descricao, parseTextoXml, kTextoVazio);
    }
    template <class TValor>
        requires(std::same_as<TValor, QString> || std::same_as<TValor, Currency>)
    [[gnu::always_inline]]
    std::unique_ptr<TDoxXmlNode> AddNode(TTipoCampoXml tipo, const QString& id, const QString& tag, int min,
                                         int max, int ocorrencias, const TValor& valor, const QString& descricao,
                                         bool parseTextoXml, const QString& atributo)
    {
        return AddNodeTipado(tipo, id, tag, min, max, ocorrencias, valor, descricao, parseTextoXml, atributo);
    }
    // Campo escrito como seção CDATA (o texto do QR-Code). Os limites valem
    // para "<![CDATA[" + texto + "]]>", marcadores incluídos; o texto não passa
    // pelo filtro. Vazio e obrigatório: elemento sem conteúdo.
    std::unique_ptr<TDoxXmlNode> AddNodeCDATA(const QString& id, const QString& tag, int min, int max,
                                              int ocorrencias, const QString& texto,
                                              const QString& descricao = QString());
    // Elemento "CPF" (até 11 caracteres) ou "CNPJ".
    std::unique_ptr<TDoxXmlNode> AddNodeCNPJCPF(const QString& idCNPJ, const QString& idCPF,
                                                const QString& documento, bool obrigatorio,
                                                bool preencherZeros);
    // Elemento "CNPJ"; fora do Brasil (país diferente de 1058) vai vazio.
    std::unique_ptr<TDoxXmlNode> AddNodeCNPJ(const QString& id, const QString& cnpj, int codigoPais,
                                             bool obrigatorio);
    void AdicionarAlerta(const QString& id, const QString& tag, const QString& msg,
                         const QString& descricao = QString());
    // O texto de um campo pelo filtro do escritor (texto fiscal, acentos,
    // espaços, quebras de linha, aparo); cada caractere que ainda fica fora
    // do padrão de texto dos leiautes vira um alerta com o campo e o caractere.
    QString FiltrarTextoCampo(const QString& id, const QString& tag, const QString& texto,
                              const QString& descricao = QString());
    // Lista com mais itens que o leiaute permite: "Número de ocorrências
    // maior que o máximo permitido - Máximo <maximo>".
    void AdicionarAlertaOcorrenciasMaximo(const QString& id, const QString& tag, const QString& descricao,
                                          int maximo);
    // Esqueleto vazio (ou com os valores do registro) da assinatura XML.
    std::unique_ptr<TDoxXmlNode> GerarSignature(const TSignature& signature);

    virtual bool GerarXml() = 0;

protected:
    virtual std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() = 0;

private:
    static inline const QString kTextoVazio;
    // Entra em quem chama: as conferências do campo vazio e a chamada da
    // forma direta, sem mais uma passagem dos dez argumentos; o resto (o
    // caminho geral, com o QVariant) fica fora.
    template <class TValor>
    [[gnu::always_inline]] std::unique_ptr<TDoxXmlNode> AddNodeTipado(TTipoCampoXml tipo, const QString& id,
                                                                      const QString& tag, int min, int max,
                                                                      int ocorrencias, const TValor& valor,
                                                                      const QString& descricao, bool parseTextoXml,
                                                                      const QString& atributo)
    {
        if (ocorrencias < 0) return nullptr;
        if (atributo.isEmpty()) {
            if (VazioSemElemento(tipo, min, max, ocorrencias, valor)) return nullptr;
            std::unique_ptr<TDoxXmlNode> elemento;
            if (AddNodeDireto(tipo, tag, min, max, ocorrencias, valor, parseTextoXml, elemento)) return elemento;
        }
        return AddNodeGeralTipado(tipo, id, tag, min, max, ocorrencias, valor, descricao, parseTextoXml, atributo);
    }
    template <class TValor>
    [[gnu::noinline]] std::unique_ptr<TDoxXmlNode> AddNodeGeralTipado(TTipoCampoXml tipo, const QString& id,
                                                                      const QString& tag, int min, int max,
                                                                      int ocorrencias, const TValor& valor,
                                                                      const QString& descricao,
                                                                      bool parseTextoXml, const QString& atributo)
    {
        return AddNodeGeral(tipo, id, tag, min, max, ocorrencias, QVariant::fromValue(valor), descricao,
                            parseTextoXml, atributo);
    }
    void CriarOpcoes();
    // O campo opcional vazio (o caso mais comum dos grupos do item), que o
    // caminho direto deixaria sem elemento e sem alerta: texto vazio fora do
    // obrigatório, ou decimal zero no opcional, com os limites que comportam
    // o zero formatado ("0", ou "0" + separador + casas). Fora desses casos,
    // false, e o campo segue o caminho de sempre.
    static bool VazioSemElemento(TTipoCampoXml tipo, int, int max, int ocorrencias, const QString& valor)
    {
        return ocorrencias != 1 && valor.isEmpty() && max >= 0
            && (tipo == TTipoCampoXml::tcTexto || tipo == TTipoCampoXml::tcTextoSemAjuste);
    }
    bool VazioSemElemento(TTipoCampoXml tipo, int min, int max, int ocorrencias, const Currency& valor)
    {
        if (ocorrencias != 0 || valor.Bruto() != 0) return false;
        const int casas = CasasDoDecimal(tipo);
        if (casas < 0 || max < min || max < 2 + casas) return false;
        const char16_t separador = Opcoes().DecimalChar.unicode();
        return separador >= 0x20 && separador <= 0x7E;
    }
    // Casas dos tipos decimais da escrita (tcDecimal2 a tcDecimal10); -1 nos outros.
    static int CasasDoDecimal(TTipoCampoXml tipo)
    {
        const DoxXmlEscrita::TFormaDoTipo f = DoxXmlEscrita::FormaDoTipo(tipo);
        return f.forma == DoxXmlValor::TFormaCampo::Decimal ? f.casas : -1;
    }
    // Campo comum (valor sem alertas, sem atributo, texto que o filtro não
    // muda) gravado sem passar por QString; false: use o caminho geral.
    bool AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                       const QVariant& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento);
    bool AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                       const QString& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento);
    bool AddNodeDireto(TTipoCampoXml tipo, const QString& tag, int min, int max, int ocorrencias,
                       const Currency& valor, bool parseTextoXml, std::unique_ptr<TDoxXmlNode>& elemento);
    // Caminho geral de AddNode (alertas, atributo, filtro do texto), depois
    // que a forma direta recusou o campo.
    std::unique_ptr<TDoxXmlNode> AddNodeGeral(TTipoCampoXml tipo, const QString& id, const QString& tag, int min,
                                              int max, int ocorrencias, const QVariant& valor,
                                              const QString& descricao, bool parseTextoXml,
                                              const QString& atributo);
    // O campo já formatado em m_campo: confere e cria o elemento.
    bool ConcluirDireto(const QString& tag, int ocorrencias, bool parseTextoXml,
                        std::unique_ptr<TDoxXmlNode>& elemento);

    std::unique_ptr<TDoxXmlDocument> m_document;
    DoxXmlValor::TCampoUtf8 m_campo;
    std::string m_filtrado;   // texto do campo depois do filtro de acentos
    std::unique_ptr<TDoxXmlWriterOptions> m_opcoes;
};
