#pragma once
// Gerador de XML em texto (geração antiga dos escritores): acrescenta grupos e
// campos tipados a um texto, com as mesmas regras e alertas de AddNode, e
// recuo opcional. Os valores são sempre escapados; os textos de grupo e de
// atributo são marcação montada pelo chamador e vão como estão.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// Tipos de campo do gerador e do leitor de texto.
enum class TTipoCampoPcn : uint8_t {
    tpTexto = 0,
    tpInteiro = 1,
    tpInteiro64 = 2,
    tpData = 3,
    tpDataHora = 4,
    tpDigitos = 5,
    tpDecimal1 = 6,
    tpDecimal2 = 7,
    tpDecimal3 = 8,
    tpDecimal4 = 9,
    tpDecimal5 = 10,
    tpDecimal6 = 11,
    tpDecimal7 = 12,      // lido, nunca gravado
    tpDecimal8 = 13,
    tpDecimal10 = 14,
    tpHora = 15,
    tpDataCompacta = 16,
    tpHoraCompacta = 17,
    tpDataBR = 18,
    tpDataHoraCompacta = 19,
    tpReservado20 = 20,
    tpTextoSemAjuste = 21,
    tpTextoNumerico = 22,
    tpReservado23 = 23,
    tpBooleano = 24,
    tpDataCompactaBR = 25, // lido, nunca gravado
};

// Rotinas de texto do gerador e do leitor.
namespace pcn {
// Filtro dos campos: acentos, entidades XML ("&" primeiro, uma vez só),
// espaços repetidos, quebras de linha trocadas por quebraLinha, aparo.
QString FiltrarTextoPcn(bool retirarEspacos, const QString& texto, bool retirarAcentos,
                        const QString& quebraLinha);
// Posição (a partir de 1) de sub em texto começando em inicio; 0 se não há.
int PosAPartirDe(const QString& sub, const QString& texto, int inicio);
// Posição (a partir de 1) da última ocorrência de sub; 0 se não há.
int UltimaPosicao(const QString& sub, const QString& texto);
} // namespace pcn

class TGeradorOpcoes {
public:
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;            // espaços por nível
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QChar DecimalChar = QLatin1Char('.');
    QString QuebraLinha;                 // vazio: a quebra some
    int NivelIdentacao = 0;              // nível atual do recuo
};

class TGerador {
public:
    TGerador() = default;

    QString ArquivoFormatoXML;           // texto gerado
    QString IDNivel;                     // ID do último grupo, em maiúsculas
    QStringList ListaDeAlertas;
    TGeradorOpcoes Opcoes;
    QString Prefixo;                     // posto antes de cada nome de tag
    // Prefixos de grupos que ficam fora do caminho de níveis (%TAGNIVEL%) e
    // prefixos de grupos que baixam o recuo em 1, no formato "|a|b|".
    QString PrefixosForaDoNivel;
    QString PrefixosBaixamRecuo;

    // Caminho dos grupos abertos, usado em %TAGNIVEL%.
    const QString& CaminhoNivel() const { return m_caminho; }

    void AdicionarTexto(const QString& texto) { ArquivoFormatoXML += texto; }
    // Grupo: nome da tag com ou sem atributos; "/" no início fecha; "/" no fim
    // é elemento vazio. identar: o grupo muda o nível do recuo.
    void GerarGrupo(const QString& grupo, const QString& id = QString(), bool identar = true);
    // Campo tipado com as regras de AddNode. Atributo: texto "nome=\"valor\"".
    void GerarCampo(TTipoCampoPcn tipo, const QString& id, const QString& tag, int min, int max,
                    int ocorrencias, const QVariant& valor, const QString& descricao = QString(),
                    bool parseTextoXml = true, const QString& atributo = QString());
    void AdicionarAlerta(const QString& id, const QString& tag, const QString& msg,
                         const QString& descricao = QString());

private:
    QString Recuo() const;
    static bool ComecaComPrefixo(const QString& texto, const QString& lista);
    QString m_caminho;
};
