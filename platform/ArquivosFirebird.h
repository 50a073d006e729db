#pragma once
// Arquivos externos de que o programa precisa: o cliente e as ferramentas do
// Firebird (gbak, gfix, isql), o motor embarcado e as bibliotecas do OpenSSL.
//
// No Windows eles ficam junto ao executável e o programa os põe lá quando
// faltam. No Linux vêm dos pacotes do sistema (libfbclient2,
// firebird3.0-server-core, firebird3.0-utils; o isql se chama isql-fb):
// aqui só se confere se estão presentes e onde. O Linux nunca baixa nada.
// A pasta do programa vem primeiro na busca, depois as pastas do sistema.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

enum class TArquivoExterno {
    ClienteFirebird,   // biblioteca cliente (fbclient)
    MensagensFirebird, // firebird.msg
    Gbak,              // cópia e restauração
    Gfix,              // reparo
    Isql,              // criação do banco por script
    MotorEmbarcado,    // motor do servidor dentro do programa (plugin Engine)
    BibliotecaCrypto,  // OpenSSL
    BibliotecaSsl,     // OpenSSL (TLS)
};

// Nome do arquivo como o programa o chama nas suas mensagens: "fbclient",
// "firebird", "gbak", "gfix", "isql", "engine", "libcrypto-1_1", "libssl-1_1".
QString NomeRecurso(TArquivoExterno arquivo);

// Os arquivos que o objeto de ferramentas confere ao ser criado, na ordem:
// cliente, mensagens, gbak, gfix, isql, crypto, ssl.
QList<TArquivoExterno> ArquivosDaPartida();

class IFirebirdFiles {
public:
    virtual ~IFirebirdFiles() = default;

    // Tipo de conexão, como a chave "Tipo Conexao": 0 embarcado, 1 instalado
    // nesta máquina, 2 rede Windows, 3 rede Linux.
    virtual int TipoConexao() const = 0;
    // Caminho completo do arquivo; vazio quando não está presente.
    virtual QString Caminho(TArquivoExterno arquivo) const = 0;
    // Arquivos de que este tipo de conexão precisa, na ordem da conferência;
    // vazio para um tipo desconhecido.
    virtual QList<TArquivoExterno> Necessarios() const = 0;
    // Esta plataforma busca os arquivos que faltam? (no Linux, nunca)
    virtual bool PodeBaixar() const = 0;

    bool Presente(TArquivoExterno arquivo) const { return !Caminho(arquivo).isEmpty(); }
    // Os necessários que faltam, na ordem da conferência.
    QList<TArquivoExterno> Faltando() const;
    // Tipo conhecido e nada faltando.
    bool Completo() const;
};

// Os arquivos do sistema para o tipo de conexão.
std::shared_ptr<IFirebirdFiles> NovoFirebirdFiles(int tipoConexao);

// Troca a fábrica usada por NovoFirebirdFiles (testes); vazia volta à do sistema.
using TFabricaFirebirdFiles = std::function<std::shared_ptr<IFirebirdFiles>(int tipoConexao)>;
void DefineFabricaFirebirdFiles(TFabricaFirebirdFiles fabrica);

// Onde procurar (Linux). Cada lista é percorrida na ordem; a pasta do
// programa vem antes de todas.
struct TPastasFirebird {
    QString programa;              // pasta do programa
    QStringList bibliotecas;       // libfbclient, libcrypto, libssl
    QStringList executaveis;       // gbak, gfix, isql-fb (vazio: o PATH)
    QStringList firebird;          // raízes de instalação do Firebird (firebird.msg, plugins/, bin/, lib/)
    bool bibliotecasCarregadas = true; // aceitar as bibliotecas já carregadas no processo
    bool usarPath = true;          // procurar as ferramentas no PATH

    // As pastas desta máquina.
    static TPastasFirebird DoSistema();
};

class TFirebirdFilesLinux final : public IFirebirdFiles {
public:
    TFirebirdFilesLinux(int tipoConexao, TPastasFirebird pastas);

    int TipoConexao() const override { return m_tipo; }
    QString Caminho(TArquivoExterno arquivo) const override;
    QList<TArquivoExterno> Necessarios() const override;
    bool PodeBaixar() const override { return false; }

private:
    QString Biblioteca(const QStringList& nomes, const void* simboloCarregado) const;
    QString Executavel(const QStringList& nomesPrograma, const QStringList& nomesPath,
                       const QStringList& nomesFirebird) const;
    QString NaInstalacao(const QStringList& relativos) const;

    int m_tipo;
    TPastasFirebird m_pastas;
};
