#pragma once
// Base comum dos escritores e leitores de XML: tipos de campo, leitura tipada
// de nós, filtro de texto dos campos, registro e leitura da assinatura XML.
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <string>

// Tipos de campo de AddNode e ObterValorNode.
enum class TTipoCampoXml : uint8_t {
    tcTexto = 0,
    tcInteiro = 1,
    tcInteiro64 = 2,
    tcData = 3,
    tcDataHora = 4,
    tcDigitos = 5,
    tcDecimal1 = 6,     // só leitura
    tcDecimal2 = 7,
    tcDecimal3 = 8,
    tcDecimal4 = 9,
    tcDecimal5 = 10,
    tcDecimal6 = 11,
    tcDecimal7 = 12,
    tcDecimal8 = 13,
    tcDecimal10 = 14,
    tcHora = 15,
    tcDataCompacta = 16,
    tcHoraCompacta = 17,
    tcDataBR = 18,
    tcDataSomenteLeitura = 19,
    tcBooleano = 20,
    tcTextoSemAjuste = 21,
    tcTextoNumerico = 22,
    tcDataUS = 23,
    tcBooleanoSomenteLeitura = 24,
    tcDataCompactaBR = 25,
};

// Mensagens dos alertas dos campos.
inline const QString ERR_MSG_VAZIO = QStringLiteral("Nenhum valor informado");
inline const QString ERR_MSG_MENOR = QStringLiteral("Tamanho menor que o mínimo permitido");
inline const QString ERR_MSG_MAIOR = QStringLiteral("Tamanho maior que o máximo permitido");
inline const QString ERR_MSG_INVALIDO = QStringLiteral("Conteúdo inválido");
inline const QString ERR_MSG_MAXIMO_DECIMAIS = QStringLiteral("Numero máximo de casas decimais permitidas");
inline const QString DSC_CNPJ = QStringLiteral("CNPJ(MF)");
inline const QString FORMATO_ALERTA_PADRAO =
    QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

// Namespace e algoritmos da assinatura XML.
inline const QString DSIG_NS = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
inline const QString DSIG_C14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
inline const QString DSIG_RSA_SHA1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
inline const QString DSIG_ENVELOPED = QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
inline const QString DSIG_SHA1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");

// Letras acentuadas viram as letras simples ("ação" -> "acao").
QString RetirarAcentos(const QString& texto);
// Troca "&", "<", ">", aspas e apóstrofo pelas entidades (o "&" primeiro).
QString CodificarEntidadesXml(const QString& texto);
// Desfaz as entidades predefinidas e as numéricas (&#39;, &#x27;).
QString DecodificarEntidadesXml(const QString& texto);

// O texto comum de um campo fiscal: os caracteres tipográficos na forma
// simples (aspas curvas, travessões, reticências...), tabulação como espaço e
// fora os caracteres que o XML 1.0 não admite (controles U+0000-U+001F menos
// TAB, CR e LF; U+FFFE, U+FFFF; metade de um par substituto).
QString FiltrarTextoFiscal(const QString& texto);
// Só os caracteres que o XML 1.0 não admite saem.
QString RemoverProibidosXml(const QString& texto);
// Os caracteres distintos do texto fora do padrão de texto dos leiautes (de
// U+0020 a U+00FF), na ordem em que aparecem.
QList<char32_t> CaracteresForaDoTextoFiscal(const QString& texto);
// "Caractere não permitido "X" (U+XXXX)": o texto do alerta de um deles.
QString MensagemCaractereNaoPermitido(char32_t caractere);

// Filtro do texto dos campos: o texto fiscal (FiltrarTextoFiscal), acentos, espaços repetidos, quebras de linha
// (CR LF, CR ou LF viram quebraLinha) e aparo. Não escapa entidades: a camada
// de documento guarda o texto como texto.
QString FiltrarTextoXmlWriter(bool retirarEspacos, const QString& texto, bool retirarAcentos,
                              bool substituirQuebrasLinha, const QString& quebraLinha);

// Valor do nó convertido pelo tipo. Nó nulo: texto vazio (0, data nula, false).
// Texto que não converte: EDoxXmlException "Node <nome> com conteúdo inválido. texto".
// Retornos: QString (textos), int (tcInteiro), qint64 (tcInteiro64), double
// (decimais), QDate (datas; nula quando vazia), QDateTime (tcDataHora),
// QTime (horas), bool (booleanos).
QVariant ObterValorNode(const TDoxXmlNode* node, TTipoCampoXml tipo);
// Valor do atributo aparado; "" para nullptr.
QString ObterTextoNode(const TDoxXmlAttribute* atributo);
// Texto do nó aparado; "" para nullptr.
QString ObterTextoNode(const TDoxXmlNode* node);
// Texto do filho "CNPJ", ou do "CPF" quando o primeiro está vazio.
QString ObterCNPJCPFNode(const TDoxXmlNode* node);

// Registro de um bloco de assinatura XML.
class TSignature {
public:
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;
    QString IdSignature;       // posto como está logo após "<Signature xmlns=..."
    QString IdSignatureValue;  // posto como está logo após "<SignatureValue"

    void Assign(const TSignature& origem) { *this = origem; }
    // O bloco de assinatura como texto.
    QString GerarXML() const;
};

// Preenche o registro a partir de um nó "Signature"; nullptr não muda nada.
void LerSignature(const TDoxXmlNode* signature, TSignature& registro);

// Rotinas de apoio dos escritores (conversão dos valores variantes).
namespace DoxXmlValor {

// Valor como texto, para o sufixo " [valor]" dos alertas.
QString ParaTexto(const QVariant& valor);

// Número decimal exato em texto: sinal, parte inteira e parte fracionária.
struct TDecimal {
    bool negativo = false;
    QString inteiro = QStringLiteral("0");
    QString fracao;
    bool EhZero() const;
};
// Lê o valor (números, Currency, texto com "." ou ","); false se não é número.
bool Decimal(const QVariant& valor, TDecimal& decimal);
// Formata com "casas" casas (metade para longe do zero), sem milhar.
// excedeCasas: havia dígitos diferentes de zero além das casas pedidas.
QString FormatarDecimal(const TDecimal& d, int casas, QChar separador, bool& excedeCasas);
// Inteiro do valor; false se não é inteiro (ou não cabe em 64 bits).
bool Inteiro(const QVariant& valor, qint64& inteiro);

// Datas: QDate, QDateTime, QTime, ou número de dias desde 30/12/1899.
// Data nula ou 30/12/1899 contam como "sem data".
bool DataVazia(const QVariant& valor);
QDate Data(const QVariant& valor);
QTime Hora(const QVariant& valor);

// Texto de data e hora ISO (com ou sem hora e fuso) ou "AAAAMMDD"; vazio ou
// ano "0000" dá QDateTime nulo. ok falso quando o texto não é data.
QDateTime LerDataHoraISO(const QString& texto, bool& ok);
// Data no formato dado ("DD/MM/YYYY", "MM/DD/YYYY"); vazio dá nula.
QDate LerDataFormato(const QString& texto, const QString& formato, bool& ok);
// Hora a partir das posições (base 0) de hora, minuto e segundo.
QTime LerHora(const QString& texto, int ph, int pm, int ps, bool& ok);
// Decimal lido com "." ou "," como separador; FloatIsIntString: só dígitos com
// as casas implícitas. ok falso quando não lê.
double LerDecimal(const QString& texto, int casas, bool floatIsIntString, bool& ok);

// Formatação de um campo, comum a AddNode e ao gerador de texto.
enum class TFormaCampo : uint8_t {
    Texto, TextoSemAjuste, TextoNumerico, Digitos, Inteiro32, Inteiro64, Decimal,
    Data, DataHora, DataCompacta, DataBR, DataHoraCompacta, Hora, HoraCompacta,
    Booleano, Nada
};

struct TCampoFormatado {
    QString texto;             // texto a gravar
    bool vazio = false;        // decide omissão e "Nenhum valor informado"
    bool digitosInvalidos = false;
    bool excedeCasas = false;  // decimais além das casas do tipo
    int min = 0;               // limites (decimais: +1 pelo separador)
    int max = 0;
};

TCampoFormatado FormatarCampo(TFormaCampo forma, int casas, const QVariant& valor, int ocorrencias,
                              int min, int max, QChar separadorDecimal, bool suprimirDecimais);

// Os casos comuns do escritor (texto só em ASCII, Currency, inteiros, datas,
// booleanos) formatados direto em UTF-8, com o mesmo resultado de
// FormatarCampo e sem textos intermediários. false: caso não coberto aqui
// (quem chama usa FormatarCampo); o campo fica então indefinido.
struct TCampoUtf8 {
    std::string texto;         // reaproveitado de um campo para o outro
    bool vazio = false;
    bool digitosInvalidos = false;
    bool excedeCasas = false;
    // O texto tem caractere fora do ASCII / dois espaços seguidos (os outros
    // casos só escrevem ASCII visível, sem espaço repetido).
    bool foraDoAscii = false;
    bool espacosRepetidos = false;
    int min = 0;
    int max = 0;
};
bool FormatarCampoUtf8(TFormaCampo forma, int casas, const QVariant& valor, int ocorrencias, int min, int max,
                       QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& campo);
// O mesmo, com o valor já no tipo (sem QVariant): o texto nas formas de
// texto e o Currency nas decimais; as outras formas devolvem false.
bool FormatarCampoUtf8(TFormaCampo forma, int casas, const QString& valor, int ocorrencias, int min, int max,
                       QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& campo);
bool FormatarCampoUtf8(TFormaCampo forma, int casas, const Currency& valor, int ocorrencias, int min, int max,
                       QChar separadorDecimal, bool suprimirDecimais, TCampoUtf8& campo);

// O texto em UTF-8 sem os acentos de U+0080..U+00FF, com o mesmo resultado
// de RetirarAcentos; false quando há caractere fora dessa faixa ou que a
// tabela não resolve sozinho (quem chama usa RetirarAcentos).
bool RetirarAcentosLatin1Utf8(std::string_view texto, std::string& saida);

// Mensagem de presença e tamanho (vazio, menor, maior) com o sufixo " [valor]".
// minimoParaMenor: quantos caracteres o texto precisa ter para o alerta de
// "menor que o mínimo" (2 no escritor de documentos, 1 no gerador de texto).
QString MensagemCampo(const TCampoFormatado& campo, int ocorrencias, int minimoParaMenor,
                      const QVariant& valor);

} // namespace DoxXmlValor
