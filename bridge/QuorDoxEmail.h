#pragma once
// Conta de envio de e-mail do programa e o componente de correio que o
// motor fiscal usa para mandar documentos.
#include "fiscal/engine/DoxDFe.h"
#include "platform/CorreioSMTP.h"

#include <QString>

// Componente de correio do motor sobre o envio SMTP da plataforma (corpo em
// texto simples, o envio bloqueia até o tempo limite).
class TQuorMail final : public TDoxMail {
public:
    TCorreioSMTP Correio;

    void Clear() override;
    void AddAddress(const QString& endereco) override;
    void SetSubject(const QString& assunto) override;
    void SetBody(const QString& texto) override;
    void SetAltBody(const QString& texto) override;
    void ClearAttachments() override;
    void AddAttachment(const QString& arquivo) override;
    void AddAttachment(QIODevice& stream, const QString& nomeArquivo) override;
    void AddCC(const QString& endereco) override;
    void AddBCC(const QString& endereco) override;
    void AddReplyTo(const QString& endereco) override;
    void Send() override;
};

// Configurações da conta de envio (CONFIG); a senha fica cifrada.
extern const QString CampoEmailHost;
extern const QString CampoEmailPorta;
extern const QString CampoEmailConta;
extern const QString CampoEmailSenha;

// Aplica a conta de envio ao componente: servidor e porta (587 quando vazia),
// conta como usuário e remetente, senha decifrada, 30 s de tempo limite e a
// razão social como nome do remetente. Levanta exceção sem banco.
void ConfiguraEmail(TQuorMail& mail);
// Grava a conta de envio (a senha cifrada; vazia fica vazia).
void GravaContaEmail(const QString& host, const QString& porta, const QString& conta, const QString& senha);
