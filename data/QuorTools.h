/*
 * Defines the operations the program calls for dialogs, text, numbers, dates and files, as an
 * abstract interface and the final class that implements it. Callers can hold an IQuor and stay
 * independent of TQuor, which declares no data members. In the text, number and date group,
 * results come back by value, and bad input leads either to a neutral value such as zero or empty
 * text or to an EQuor exception, depending on the operation. Two notations coexist: the formatters
 * write decimal commas, while TextoParaValor and TextoParaData read decimal points and
 * year-month-day dates.
 */
#pragma once
// Objeto de ferramentas (global Tools): diálogos e perguntas, rotinas de texto,
// número e data, arquivos, compactação, hash e cifra, diagnóstico de conexão.
// A interface está na ordem das operações; cada grupo é implementado no seu
// próprio fonte:
//   QuorDialogos.cpp   diálogos, perguntas, seletores de arquivo, calculadora, links
//   QuorTexto.cpp      texto, número e data
//   QuorArquivos.cpp   construtor, zip, SHA-1, Codifica/Decodifica, senha de suporte
//   QuorDiagnostico.cpp diagnóstico de conexão
// As operações sobre controles da tela (campos, combos, estilo) são das
// telas: widgets/QuorTextoTela.h.
#include "data/QuorProgresso.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>

// A declaration is enough because only a pointer appears here; sources that include this header do
// not pull in the Qt model headers.
class QAbstractItemModel;

// Purely abstract: a new operation must be added here and overridden in TQuor, or TQuor becomes
// abstract and can no longer be created.
class IQuor {
public:
    // Virtual so that deleting an object through an IQuor pointer runs the destructor of the
    // concrete class.
    virtual ~IQuor() = default;

    virtual void Aviso(const QString& titulo, const QString& mensagem) = 0;
    virtual void Erro(const QString& titulo, const QString& mensagem) = 0;
    virtual bool Confirma(const QString& titulo, const QString& mensagem) = 0;
    // Confirma com o botão Sim como padrão.
    virtual bool ConfirmaSim(const QString& titulo, const QString& mensagem) = 0;
    virtual int ConfirmaOpcoes(const QString& titulo, const QString& mensagem,
                               const QString& opcao1, const QString& opcao2, int padrao) = 0;
    virtual bool InputData(const QString& titulo, QDate& data) = 0;
    virtual bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio,
                            bool minusculo, bool senha) = 0;
    virtual bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) = 0;
    virtual bool InputValor(const QString& titulo, Currency& valor, int decimais) = 0;
    virtual bool InputInteiro(const QString& titulo, int& valor) = 0;
    virtual bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) = 0;
    virtual void Sucesso(const QString& mensagem) = 0;
    virtual bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) = 0;
    virtual bool SelecionaArquivos(const QString& titulo, const QString& filtro, QStringList& arquivos) = 0;
    virtual bool SelecionaPasta(const QString& titulo, QString& pasta, bool lembrar) = 0;
    virtual void Calculadora() = 0;
    virtual void AbreLink(const QString& endereco) = 0;
    // The progress object is held by shared_ptr, so it stays alive while either the caller or the
    // operation keeps a copy.
    virtual void Descompacta(const QString& arquivo, const QString& pastaDestino,
                             std::shared_ptr<IQuorProgresso> progresso) = 0;
    virtual bool Compacta(const QStringList& arquivos, const QString& arquivo,
                          std::shared_ptr<IQuorProgresso> progresso) = 0;
    virtual QString Codifica(const QString& texto) = 0;
    virtual QString Decodifica(const QString& texto) = 0;
    virtual QString Sha1Texto(const QString& texto) = 0;
    virtual QString ExtraiSha1(const QString& arquivo) = 0;
    // True also for text made only of spaces and control characters, not just for an empty string.
    virtual bool TextoVazio(const QString& texto) = 0;
    virtual QDate PrimeiroDiaMes(const QDate& data) = 0;
    // Returns date and time, unlike PrimeiroDiaMes, because it marks the end of the last day. Both
    // return an invalid value for an invalid date.
    virtual QDateTime UltimoDiaMes(const QDate& data) = 0;
    virtual bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) = 0;
    virtual QString VersaoSistema() = 0;
    // Returns 0 both for text without digits and for a number too large for an int, so zero does
    // not prove that the text contained a zero.
    virtual int SoNumerosInt(const QString& texto) = 0;
    virtual QString BoolParaTexto(bool valor) = 0;
    virtual bool TextoParaBool(const QString& texto) = 0;
    // campo is the column title, not its index. A null model sums to zero, but an unknown column
    // throws EQuor. Rows still pending in the model get loaded as a side effect.
    virtual Currency SomaCampo(QAbstractItemModel* dados, const QString& campo) = 0;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3 with no places. Throws above 10
    // places and for values out of range.
    virtual double Arredonda(double valor, int decimais) = 0;
    // The product is rounded to cents, not to the four places that Currency holds, so chaining
    // calls rounds at each step.
    virtual Currency Multiplica(Currency a, Currency b) = 0;
    virtual QString SenhaSuporte() = 0;
    virtual bool DiagnosticoConexao(QStringList& relatorio) = 0;
    virtual QString SoNumeros(const QString& texto, bool vazioSemZero) = 0;
    // Produces plain single-line text: breaks become blanks, and typographic quotes and dashes
    // become simple ones. Accents stay; RemoveAcentos is a separate step.
    virtual QString LimpaTexto(const QString& texto, bool maiusculo, int tamanhoMaximo) = 0;
    // Stores several lines in one, with "|" between them; BarrasParaQuebras brings the lines back,
    // though without the blank ones.
    virtual QString QuebrasParaBarras(const QString& texto) = 0;
    virtual QString BarrasParaQuebras(const QString& texto) = 0;
    virtual QString RemoveAcentos(const QString& texto) = 0;
    virtual QString FormataCEP(int cep) = 0;
    virtual QString FormataCNPJCPF(const QString& texto) = 0;
    // Keeps letters as well as digits, unlike SoNumeros, so documents with letters survive the
    // cleaning.
    virtual QString LimpaDoc(const QString& texto) = 0;
    virtual QString LimpaPlaca(const QString& texto) = 0;
    // Returns the text as typed for 0800 numbers, and empty text when the digit count matches no
    // known layout.
    virtual QString FormataFone(const QString& texto) = 0;
    // milhar turns on the thousands dots: 1234.5 with 2 places gives "1.234,50", or "1234,50"
    // without them. Values that cannot be represented come out as zero.
    virtual QString FormataValor(double valor, int decimais, bool milhar) = 0;
    virtual QString FormataValorTexto(const QString& texto, int decimais, bool milhar) = 0;
    virtual QString FormataInteiro(int valor) = 0;
    virtual QString FormataInteiroTexto(const QString& texto) = 0;
    // The three date and time readers throw EQuor for malformed text. For blank text, this one and
    // TextoParaDataHora return an invalid value, while TextoParaHora returns midnight.
    virtual QDate TextoParaData(const QString& texto) = 0;
    virtual QTime TextoParaHora(const QString& texto) = 0;
    virtual QDateTime TextoParaDataHora(const QString& texto) = 0;
    // Blank text is worth zero; a comma anywhere makes it throw, even as a thousands separator.
    virtual Currency TextoParaValor(const QString& texto) = 0;
    // The key filters return the character to insert, which may differ from the typed one, or
    // QChar(0) to refuse it. The caller must use the returned value, not just test it.
    virtual QChar FiltraTeclaNumero(QChar tecla) = 0;
    virtual QChar FiltraTeclaAlfanumerico(QChar tecla) = 0;
    virtual QChar FiltraTeclaValor(QChar tecla) = 0;
    virtual QString GetClipBoard() = 0;
    virtual void SetClipBoard(const QString& texto) = 0;
};

// Final, so no class can override part of these operations; another behaviour requires its own
// implementation of IQuor.
class TQuor final : public IQuor {
public:
    TQuor();
    ~TQuor() override;

    void Aviso(const QString& titulo, const QString& mensagem) override;
    void Erro(const QString& titulo, const QString& mensagem) override;
    bool Confirma(const QString& titulo, const QString& mensagem) override;
    bool ConfirmaSim(const QString& titulo, const QString& mensagem) override;
    int ConfirmaOpcoes(const QString& titulo, const QString& mensagem,
                       const QString& opcao1, const QString& opcao2, int padrao) override;
    bool InputData(const QString& titulo, QDate& data) override;
    bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio,
                    bool minusculo, bool senha) override;
    bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) override;
    bool InputValor(const QString& titulo, Currency& valor, int decimais) override;
    bool InputInteiro(const QString& titulo, int& valor) override;
    bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) override;
    void Sucesso(const QString& mensagem) override;
    bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override;
    bool SelecionaArquivos(const QString& titulo, const QString& filtro, QStringList& arquivos) override;
    bool SelecionaPasta(const QString& titulo, QString& pasta, bool lembrar) override;
    void Calculadora() override;
    void AbreLink(const QString& endereco) override;
    void Descompacta(const QString& arquivo, const QString& pastaDestino,
                     std::shared_ptr<IQuorProgresso> progresso) override;
    bool Compacta(const QStringList& arquivos, const QString& arquivo,
                  std::shared_ptr<IQuorProgresso> progresso) override;
    QString Codifica(const QString& texto) override;
    QString Decodifica(const QString& texto) override;
    QString Sha1Texto(const QString& texto) override;
    QString ExtraiSha1(const QString& arquivo) override;
    bool TextoVazio(const QString& texto) override;
    QDate PrimeiroDiaMes(const QDate& data) override;
    QDateTime UltimoDiaMes(const QDate& data) override;
    bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override;
    QString VersaoSistema() override;
    int SoNumerosInt(const QString& texto) override;
    QString BoolParaTexto(bool valor) override;
    bool TextoParaBool(const QString& texto) override;
    Currency SomaCampo(QAbstractItemModel* dados, const QString& campo) override;
    double Arredonda(double valor, int decimais) override;
    Currency Multiplica(Currency a, Currency b) override;
    QString SenhaSuporte() override;
    bool DiagnosticoConexao(QStringList& relatorio) override;
    QString SoNumeros(const QString& texto, bool vazioSemZero) override;
    QString LimpaTexto(const QString& texto, bool maiusculo, int tamanhoMaximo) override;
    QString QuebrasParaBarras(const QString& texto) override;
    QString BarrasParaQuebras(const QString& texto) override;
    QString RemoveAcentos(const QString& texto) override;
    QString FormataCEP(int cep) override;
    QString FormataCNPJCPF(const QString& texto) override;
    QString LimpaDoc(const QString& texto) override;
    QString LimpaPlaca(const QString& texto) override;
    QString FormataFone(const QString& texto) override;
    QString FormataValor(double valor, int decimais, bool milhar) override;
    QString FormataValorTexto(const QString& texto, int decimais, bool milhar) override;
    QString FormataInteiro(int valor) override;
    QString FormataInteiroTexto(const QString& texto) override;
    QDate TextoParaData(const QString& texto) override;
    QTime TextoParaHora(const QString& texto) override;
    QDateTime TextoParaDataHora(const QString& texto) override;
    Currency TextoParaValor(const QString& texto) override;
    QChar FiltraTeclaNumero(QChar tecla) override;
    QChar FiltraTeclaAlfanumerico(QChar tecla) override;
    QChar FiltraTeclaValor(QChar tecla) override;
    QString GetClipBoard() override;
    void SetClipBoard(const QString& texto) override;
};

// O resumo da senha padrão do suporte (a que vale enquanto a máquina não
// tem a sua em "Senha Suporte").
QString SenhaSuportePadrao();
// Dia em que o programa foi montado: uma data do computador anterior a ele
// está errada com certeza. Inválida quando a montagem não a informou.
QDate DataDaMontagem();
