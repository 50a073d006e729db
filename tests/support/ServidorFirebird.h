#pragma once
// Um servidor Firebird de verdade para os testes dos tipos de conexão com
// servidor: roda o binário do pacote do servidor com pasta, porta (em
// 127.0.0.1) e base de segurança próprias, e o para no fim.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TServidorFirebird {
public:
    TServidorFirebird() = default;
    ~TServidorFirebird();
    TServidorFirebird(const TServidorFirebird&) = delete;
    TServidorFirebird& operator=(const TServidorFirebird&) = delete;

    // Prepara e inicia o servidor; false com o motivo em erro quando não dá
    // (binários ausentes, porta, falha ao iniciar).
    // portaInicial: a porta da primeira tentativa em vez de uma sorteada
    // (os testes da própria partida a usam para repetir a colisão).
    bool Inicia(QString& erro, int portaInicial = 0);
    void Para();
    bool Ativo() const;

    int Porta() const { return m_porta; }
    // O processo do servidor (0 quando parado): as medidas leem o tempo de
    // CPU dele.
    qint64 Pid() const { return m_processo ? m_processo->processId() : 0; }
    QString Usuario() const { return QStringLiteral("SYSDBA"); }
    QString Senha() const { return m_senha; }
    // Pasta onde os testes podem criar bancos servidos por ele.
    QString PastaDados() const;
    // Um apelido do banco `arquivo` (databases.conf do servidor), valendo a
    // partir da próxima conexão.
    bool DefineApelido(const QString& apelido, const QString& arquivo);

private:
    enum class TPartida { Aberto, Terminou, Falhou };
    bool Configura(const QString& raiz, const QString& seguranca, int porta, QString& erro);
    TPartida Parte(const QString& binario, const QProcessEnvironment& ambiente, QString& erro);

    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<QProcess> m_processo;
    int m_porta = 0;
    QString m_senha;
};

// As idas deste processo ao servidor Firebird na porta até agora, contadas de
// fora: as respostas (segmentos TCP com dados) que ele recebeu pelas suas
// conexões com ela. O cliente espera cada uma; em 127.0.0.1 uma resposta
// pequena chega num segmento. Só as conexões abertas contam.
quint64 IdasAoServidor(int porta);

// Servidor compartilhado pelos testes de um conjunto: iniciado no primeiro
// pedido; nullptr (com o motivo) quando não pôde iniciar. Pare-o com
// ParaServidorFirebirdDosTestes no fim do conjunto (TearDownTestSuite).
TServidorFirebird* ServidorFirebirdDosTestes(QString& motivo);
void ParaServidorFirebirdDosTestes();
