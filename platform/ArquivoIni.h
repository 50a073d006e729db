#pragma once
// Leitor e gravador de arquivos INI (o Config.ini do programa).
//
// O arquivo fica como está: chaves com espaços ("Senha Banco") do jeito que
// foram escritas, comentários, outras seções, a ordem das linhas, a marca BOM
// e o fim de linha do arquivo. Só as linhas gravadas mudam. Seções e chaves
// são comparadas sem distinção de maiúsculas (como no Windows); chave e valor
// são lidos sem os brancos das pontas. Textos em UTF-8.
//
// Gravar só muda a cópia em memória; Salva() grava o arquivo inteiro de uma
// vez (troca atômica), então uma queda no meio não deixa o arquivo pela metade.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// Falha de leitura ou gravação do arquivo; a mensagem é em português.
class EArquivoIni : public std::runtime_error {
public:
    explicit EArquivoIni(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

class TArquivoIni {
public:
    // Documento vazio, só em memória (sem arquivo).
    TArquivoIni();
    // Lê o arquivo quando ele existe; um arquivo que existe e não pode ser
    // lido levanta EArquivoIni.
    explicit TArquivoIni(const QString& caminho);

    // Documento em memória com o texto dado (UTF-8), sem arquivo.
    static TArquivoIni DeTexto(const QByteArray& texto);
    static TArquivoIni DeTexto(const QString& texto) { return DeTexto(texto.toUtf8()); }
    // Troca todo o conteúdo em memória pelo texto dado.
    void DefineTexto(const QByteArray& texto);

    const QString& Caminho() const { return m_caminho; }

    bool ExisteSecao(const QString& secao) const;
    // A chave está no arquivo (mesmo com valor vazio)?
    bool ExisteChave(const QString& secao, const QString& chave) const;
    // Valor da chave, ou o padrão quando ela não está no arquivo.
    QString LeTexto(const QString& secao, const QString& chave, const QString& padrao = QString()) const;
    // Chaves da seção, na ordem do arquivo, escritas como no arquivo.
    QStringList Chaves(const QString& secao) const;
    // Seções, na ordem do arquivo.
    QStringList Secoes() const;

    // Leituras tipadas: o padrão quando a chave falta ou o valor não é um
    // número inteiro. Booleano: inteiro diferente de 0 é verdadeiro.
    int LeInteiro(const QString& secao, const QString& chave, int padrao) const;
    bool LeBool(const QString& secao, const QString& chave, bool padrao) const;

    // Troca (ou acrescenta no fim da seção, criando a seção quando falta) o
    // valor da chave, em memória. O valor é escrito como está, mas quebras de
    // linha viram espaço: um valor nunca cria outra linha no arquivo. Uma chave vazia ou com "=",
    // "[" no início ou quebra de linha levanta EArquivoIni.
    void GravaTexto(const QString& secao, const QString& chave, const QString& valor);
    // Gravações tipadas: inteiro em decimal; booleano como "1" ou "0".
    void GravaInteiro(const QString& secao, const QString& chave, int valor);
    void GravaBool(const QString& secao, const QString& chave, bool valor);

    // Grava o arquivo. Falha levanta EArquivoIni.
    void Salva() const;
    // Grava o arquivo legível e gravável só pelo dono (0600), também quando
    // ele já existia com outras permissões: arquivos com senhas.
    void SalvaSoDoDono() const;
    // O conteúdo que Salva() gravaria.
    QByteArray Conteudo() const;
    QString Texto() const { return QString::fromUtf8(Conteudo()); }

private:
    void Grava(bool soDoDono) const;
    enum class TTipoLinha { Outra, Secao, Chave };
    struct TLinha {
        TTipoLinha tipo = TTipoLinha::Outra;
        QString texto;  // a linha como está no arquivo
        QString nome;   // seção ou chave, sem brancos nas pontas
        QString valor;  // valor da chave, sem brancos nas pontas
    };

    // Índice da linha da seção (ou -1) e o fim da seção (linha seguinte à última dela).
    int LocalizaSecao(const QString& secao) const;
    int FimSecao(int inicioSecao) const;
    int LocalizaChave(const QString& secao, const QString& chave) const;
    static TLinha Interpreta(const QString& texto);
    void Carrega(QByteArray dados);

    QString m_caminho;
    std::vector<TLinha> m_linhas;
    QByteArray m_quebra;
    bool m_bom = false;
    bool m_quebraNoFim = true;
};
