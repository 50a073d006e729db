#pragma once
// Regras de arquivo comuns às listas de documentos dos motores (CT-e,
// MDF-e): nome completo de um documento, leitura de um arquivo XML e partes
// de nome vindas de fora.
#include <QByteArray>
#include <QString>

#include <functional>
#include <cstdint>
#include <vector>
#include <utility>

// Nome completo do arquivo de um documento: nome vazio vira o padrão; um nome
// que já traz pasta fica como está (a pasta dada é ignorada); senão, a pasta
// dada com barra no fim, ou a padrão quando nenhuma é dada.
QString NomeArquivoCompletoDFe(QString nome, QString pasta, const std::function<QString()>& nomePadrao,
    const std::function<QString()>& pastaPadrao);

// Maior arquivo XML de fora que se lê (um documento fiscal tem bem menos).
inline constexpr qint64 TamanhoMaximoArquivoDFe = 10 * 1024 * 1024;
// Mais itens que isto uma NF-e não tem.
inline constexpr int MaximoItensNFe = 990;

// O texto da recusa de um arquivo acima de TamanhoMaximoArquivoDFe.
QString MensagemArquivoGrandeDFe();

// Texto de um arquivo XML (UTF-8, sem a marca de ordem de bytes). Um arquivo
// que não abre levanta EDoxDFeException "Não foi possível ler o arquivo ...";
// um arquivo acima de TamanhoMaximoArquivoDFe é recusado antes de ser lido
// (EDoxDFeException com MensagemArquivoGrandeDFe).
// O arquivo é lido na codificação em que está: UTF-16 (com a marca de ordem
// de bytes, ou sem ela e com o "<" do começo em dois bytes), a que a
// declaração <?xml ...?> diz (UTF-8, ISO-8859-1, Windows-1252, ASCII) ou, sem
// declaração, UTF-8; o texto convertido leva a declaração dizendo UTF-8.
// Bytes que não são da codificação (um arquivo sem declaração que não é
// UTF-8, um UTF-16 que não segue até o fim) e uma codificação que o programa
// não lê levantam EDoxDFeException com o motivo.
QString LerArquivoXmlDFe(const QString& arquivo);
// O mesmo, para os bytes de um XML que não veio de arquivo (um documento
// baixado, por exemplo).
QString TextoXmlDeBytesDFe(const QByteArray& bytes);

// Quantos elementos "<nome" (seguido de espaço, "/" ou ">") o texto tem,
// contando até limite + 1 (o bastante para saber que passou do limite).
int ContarElementosXml(const QString& texto, const QString& nome, int limite);

// Um campo numérico do leiaute, como o arquivo de fora deve trazê-lo.
struct TCampoNumericoXml {
    enum TForma : uint8_t {
        Decimal,   // até `inteiros` dígitos, ponto e até `casas` casas; sem sinal
        Digitos,   // de `casas` a `inteiros` dígitos (ASCII), nada mais
        CNPJ,      // 14 caracteres: 12 letras maiúsculas ou dígitos e 2 dígitos
    };
    const char* nome;
    TForma forma;
    int inteiros;
    int casas;
};

// Confere cada ocorrência dos campos no texto (o valor entre as marcas, com
// ou sem prefixo de namespace). "" quando todos estão na forma do leiaute;
// senão a recusa, com o campo e o valor: um número que não é número, um
// negativo ou um número grande demais não chega ao banco.
QString ConferirNumerosXml(const QString& texto, const std::vector<TCampoNumericoXml>& campos);

// Os campos numéricos que as importações gravam, na forma de cada leiaute.
const std::vector<TCampoNumericoXml>& CamposNumericosNFe();
const std::vector<TCampoNumericoXml>& CamposNumericosCTe();
const std::vector<TCampoNumericoXml>& CamposNumericosMDFe();

// Próxima ocorrência de um texto a partir de uma posição que só avança: cada
// busca segue de onde a anterior parou, e um arquivo com muitos documentos é
// percorrido uma vez só, em vez de uma vez por documento.
class TBuscaAdiante {
public:
    TBuscaAdiante(const QString& texto, QString agulha) : m_texto(texto), m_agulha(std::move(agulha)) {}
    // Posição da primeira ocorrência em pos ou depois (-1: não há). pos não
    // pode voltar de uma chamada para a seguinte.
    qsizetype A(qsizetype pos)
    {
        if (m_achado != -1 && m_achado < pos) m_achado = m_texto.indexOf(m_agulha, pos);
        return m_achado;
    }
    qsizetype Tamanho() const { return m_agulha.size(); }

private:
    const QString& m_texto;
    QString m_agulha;
    qsizetype m_achado = -2;
};

// Uma chave, Id ou número vindo de um documento ou de uma resposta só vira
// nome de arquivo com letras e dígitos ASCII (nada de "/", "\" ou "..").
bool NomeArquivoSeguroDFe(const QString& texto);
