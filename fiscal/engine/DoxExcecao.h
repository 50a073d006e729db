#pragma once
// Exceções do motor fiscal. Todas derivam de EDoxException, que deriva da
// exceção padrão; a mensagem fica guardada como QString (UTF-8 em what()).
#include <QString>
#include <stdexcept>

class EDoxException : public std::runtime_error {
public:
    explicit EDoxException(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

// Falhas do componente fiscal (GerarErro, transmissão, configuração...).
class EDoxDFeException : public EDoxException {
public:
    using EDoxException::EDoxException;
};

// Certificado sem chave privada.
class EDoxDFeExceptionNoPrivateKey : public EDoxDFeException {
public:
    using EDoxDFeException::EDoxDFeException;
};

// Falha do transporte (rede, TLS, servidor que não respondeu): a mensagem é
// a técnica, para o log; o código interno (no padrão dos soquetes, ou o do
// libcurl) diz a causa a quem monta o texto para o usuário.
class EDoxDFeExceptionComunicacao : public EDoxDFeException {
public:
    explicit EDoxDFeExceptionComunicacao(const QString& mensagem, int codigoInterno = 0)
        : EDoxDFeException(mensagem), m_codigoInterno(codigoInterno) {}
    int CodigoInterno() const noexcept { return m_codigoInterno; }

private:
    int m_codigoInterno = 0;
};

// Tempo esgotado numa chamada ao serviço.
class EDoxDFeExceptionTimeOut : public EDoxDFeExceptionComunicacao {
public:
    using EDoxDFeExceptionComunicacao::EDoxDFeExceptionComunicacao;
};

// Falha de transmissão em que se sabe que nada chegou ao servidor (conexão
// recusada, nome não resolvido, TLS recusado antes do pedido): quem chamou
// pode enviar de novo sem consultar. Qualquer outra falha de transmissão
// deixa o resultado incerto.
class EDoxDFeExceptionNaoEnviado : public EDoxDFeExceptionComunicacao {
public:
    using EDoxDFeExceptionComunicacao::EDoxDFeExceptionComunicacao;
};

// Falhas da camada XML (leitura, conversão de conteúdo de nós).
class EDoxXmlException : public EDoxException {
public:
    using EDoxException::EDoxException;
};

// Texto de uma exceção: a mensagem guardada das do motor, senão what().
inline QString MensagemDaExcecao(const std::exception& e)
{
    if (const auto* dox = dynamic_cast<const EDoxException*>(&e)) return dox->Mensagem();
    return QString::fromUtf8(e.what());
}
