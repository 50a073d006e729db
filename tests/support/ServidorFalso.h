#pragma once
// Serviço web falso da Velmarde para os testes: um servidor HTTPS em
// 127.0.0.1 (porta livre escolhida na hora), com certificado de uma AC de
// teste feita na hora com o comando "openssl". Atende numa thread própria,
// uma conexão por vez, e registra cada requisição (método, rota, cabeçalhos,
// corpo). Rotas sem resposta definida dão 404.
//
//   TServidorFalso servidor;
//   servidor.Publica("NCMs.txt", conteudo);   // download e rota do hash
//   servidor.ConfiguraPrograma();             // Config.ini da pasta do teste
//   TQuorApi api; api.BaixaNCM();
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

struct TRespostaFalsa {
    int Status = 200;
    QByteArray Corpo;
    QByteArray TipoConteudo = QByteArrayLiteral("application/json");
    // Sem "Content-Length": o corpo vai até o servidor fechar a conexão.
    bool SemTamanho = false;
};

struct TRequisicaoFalsa {
    QByteArray Metodo;
    QByteArray Rota;
    QMap<QByteArray, QByteArray> Cabecalhos; // nomes em minúsculas
    QByteArray Corpo;
};

struct ssl_st;

// Cabeçalho de uma requisição HTTP (até a linha em branco, sem ela): método,
// rota e cabeçalhos (nomes em minúsculas). Responde "100 Continue" quando o
// cliente pede. Devolve o Content-Length (0 sem ele).
qint64 LeCabecalhoHttp(ssl_st* ssl, const QByteArray& cabecalho, QByteArray& metodo, QByteArray& rota,
                       QMap<QByteArray, QByteArray>& cabecalhos);

// AC e certificados de servidor feitos uma vez por processo de teste (na
// rodada do ctest, uma vez por dia).
struct TCertificadosServidor {
    static const TCertificadosServidor& Instancia();
    bool Ok() const { return Erro.isEmpty(); }

    QString Erro;
    QString CA;                        // AC de teste (PEM)
    QString Certificado, Chave;        // 127.0.0.1 e localhost, assinado pela AC
    QString OutroNome, OutroNomeChave; // "outro.exemplo", assinado pela AC
    QString Estranho, EstranhoChave;   // 127.0.0.1, auto-assinado (fora da AC)

private:
    TCertificadosServidor();
    void DefineCaminhos(const QString& pasta);
    void Gera(const QString& pasta);
};

class TServidorFalso {
public:
    // Com o certificado de 127.0.0.1 da AC de teste.
    TServidorFalso();
    TServidorFalso(const QString& certificado, const QString& chave);
    ~TServidorFalso();
    TServidorFalso(const TServidorFalso&) = delete;
    TServidorFalso& operator=(const TServidorFalso&) = delete;

    bool Ok() const { return m_erro.isEmpty(); }
    QString Erro() const { return m_erro; }
    int Porta() const { return m_porta; }
    // "https://127.0.0.1:<porta>"
    QString Endereco() const;

    void Responde(const QByteArray& rota, const TRespostaFalsa& resposta);
    // Publica um arquivo: "/api/download/<nome>" devolve o conteúdo e
    // "/api/download/hash/<nome>" o JSON {"hash": ...} com o SHA-1 dele (ou
    // o hash dado, para simular um arquivo adulterado).
    void Publica(const QString& nome, const QByteArray& conteudo, const QByteArray& hash = QByteArray());

    QList<TRequisicaoFalsa> Requisicoes() const;
    // Quantas requisições vieram para a rota.
    int Contagem(const QByteArray& rota) const;

    // Grava no Config.ini da pasta do programa o endereço deste servidor e a
    // AC de teste ("Api Endereco", "Api CA").
    void ConfiguraPrograma() const;

    static QByteArray Sha1(const QByteArray& dados);

private:
    void Atende();
    void Conversa(int socket);

    QString m_erro;
    int m_porta = 0;
    int m_escuta = -1;
    void* m_ctx = nullptr; // SSL_CTX
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
    mutable std::mutex m_trava;
    QMap<QByteArray, TRespostaFalsa> m_respostas;
    QList<TRequisicaoFalsa> m_requisicoes;
};

// Grava chaves na seção [DADOS] do Config.ini da pasta do programa.
void GravaConfigIni(const QList<QPair<QString, QString>>& chaves);

// Cria um zip com as entradas dadas (nome dentro do zip, conteúdo); nomes
// com "/" criam subpastas. Devolve false na falha.
bool CriaZipTeste(const QString& caminho, const QList<QPair<QString, QByteArray>>& entradas);
