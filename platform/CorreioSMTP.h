#pragma once
// Correio de saída: uma mensagem em texto simples com anexos (MIME
// multipart), enviada por SMTP com STARTTLS obrigatório e o certificado do
// servidor conferido. A senha da conta nunca vai para mensagens de erro.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Conta de envio (servidor, porta, usuário/remetente e senha).
struct TContaSMTP {
    QString Host;
    int Porta = 587;
    QString Usuario;
    QString Senha;
    QString De;
    QString NomeDe;
    int TempoLimite = 30000; // milissegundos
    // Arquivo de ACs para conferir o servidor; vazio usa as do sistema.
    QString ArquivoCA;
};

// Falha no envio (SMTP, TLS, autenticação, anexo ilegível).
class ECorreio : public std::runtime_error {
public:
    explicit ECorreio(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }
};

// Texto do erro do endereço; vazio quando o endereço é válido.
QString ValidarEmail(const QString& endereco);

// Palavra codificada (RFC 2047, UTF-8 em base64) quando o texto não é ASCII
// simples; senão o próprio texto.
QByteArray CodificaCabecalho(const QString& texto);

class TCorreioSMTP {
public:
    struct TAnexo {
        QString Nome;
        QByteArray Dados;
    };

    TContaSMTP Conta;
    QStringList Para;
    QStringList Copia;
    QStringList CopiaOculta;
    QStringList ResponderPara;
    QString Assunto;
    QString Corpo;
    QList<TAnexo> Anexos;

    // Lê o arquivo agora; arquivo que não abre levanta ECorreio.
    void AnexaArquivo(const QString& arquivo, const QString& nome = QString());
    void Limpa();

    // Mensagem completa (cabeçalhos, corpo em UTF-8 e anexos em base64).
    QByteArray MontaMensagem(const QDateTime& data = QDateTime::currentDateTime()) const;
    // Todos os destinatários do envelope (para, cópia e cópia oculta).
    QStringList Destinatarios() const;
    // Envia pelo transporte definido (padrão: libcurl); falha levanta ECorreio.
    void Envia();
};

// Quem entrega a mensagem montada (os testes gravam em vez de enviar).
// Vazio volta ao envio por SMTP.
using TTransporteSMTP = std::function<void(const TContaSMTP& conta, const QStringList& destinatarios,
                                           const QByteArray& mensagem)>;
void DefineTransporteSMTP(TTransporteSMTP transporte);
// O envio por SMTP (STARTTLS obrigatório, servidor conferido).
void EnviaPorSMTP(const TContaSMTP& conta, const QStringList& destinatarios, const QByteArray& mensagem);
