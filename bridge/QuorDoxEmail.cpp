// E-mail de documentos pela conta de envio do programa.
#include "bridge/QuorDoxEmail.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxCTe.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/printouts/DoxNFeDANFCeFortesA4.h"
#include "fiscal/printouts/DoxNFeDANFeRL.h"
#include "fiscal/printouts/DoxNFeImpressaoComponente.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "issuing/cte/model.cte.h"
#include "issuing/nfe/model.nf.h"
#include "data/QuorConfigPapel.h"
#include "platform/Cifra.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// Sends authorised fiscal documents, or a free list of files, by e-mail through a single SMTP
// account kept in the database settings. The four setting names declared here are shared by the
// code that saves the account and the code that loads it into a mail component. A send first
// checks its input, then builds a mail component, applies the account and fills in recipients,
// subject, body and attachments. For an NF or CT-e, the fiscal component is rebuilt from the
// stored XML and does the sending through borrowed mail and printout objects, which have to be
// detached before they are destroyed. Exceptions raised while building or sending become a message
// for the user and a false result.
const QString CampoEmailHost = QStringLiteral("EMAIL_SMTP_HOST");
const QString CampoEmailPorta = QStringLiteral("EMAIL_SMTP_PORTA");
const QString CampoEmailConta = QStringLiteral("EMAIL_SMTP_CONTA");
// Besides naming the setting, this constant is the second argument of both CifraSegredo and
// DecifraSegredo, so the saving and loading sides have to keep passing the same one.
const QString CampoEmailSenha = QStringLiteral("EMAIL_SMTP_SENHA");

namespace {

const QString TextoEnviando = QStringLiteral("Enviando o e-mail...");
const QString TextoFalha = QStringLiteral("Falha ao enviar o e-mail: ");

// Trimming makes a setting that holds only spaces count as empty, which is what the port and
// password handling in ConfiguraEmail depends on.
QString LeConfig(TQuorDB& db, const QString& campo)
{
    QString v;
    db.getConfig(campo, v);
    return v.trimmed();
}

// Confere o que o envio de um documento por e-mail pede: autorizado, com o
// XML guardado (é ele que vai anexado) e com destinatário válido. Na falta de
// um deles, o texto dado (ou o do e-mail inválido) vai na mensagem.
bool PodeEnviarPorEmail(int situacao, const QString& xml, const QString& endereco, const QString& naoAutorizado,
                        const QString& semXML, QString& mensagem)
{
    // The checks stop at the first failure, so a document that is not authorised (situation other
    // than 2) gets that message even if its XML and address are also missing.
    if (situacao != 2) {
        mensagem = naoAutorizado;
        return false;
    }
    if (Tools->TextoVazio(xml)) {
        mensagem = semXML;
        return false;
    }
    // ValidarEmail returns an empty text for a valid address; anything else means it was refused.
    if (!ValidarEmail(endereco).isEmpty()) {
        mensagem = QStringLiteral("E-mail do destinatário inválido: ") + endereco;
        return false;
    }
    return true;
}

// Corpo do e-mail de um documento: a abertura, número, série e modelo, a
// chave de acesso (já sem prefixo) e o aviso de que o e-mail não recebe resposta.
QStringList CorpoEmailDocumento(const QString& abertura, int numero, const QString& serie, int modelo,
                                const QString& chave)
{
    // Each entry is one line of the body, and the empty strings are blank lines. Number 12, series
    // 1 and model 55 give "Número: 12   Série: 1   Modelo: 55".
    return {
        abertura,
        QString(),
        QStringLiteral("Número: %1   Série: %2   Modelo: %3").arg(numero).arg(serie).arg(modelo),
        QStringLiteral("Chave de acesso: ") + chave,
        QString(),
        QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo por ele."),
    };
}

// Cópia (e resposta) para o e-mail da empresa, quando configurado.
QStringList CopiaEmailEmpresa()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    QStringList copia;
    const QString emailEmpresa = Config->GetEmail().trimmed();
    // With no company address the list stays empty instead of holding a blank recipient. Callers
    // pass it on without testing it.
    if (!emailEmpresa.isEmpty()) copia << emailEmpresa;
    return copia;
}

} // namespace

void TQuorMail::Clear()
{
    Correio.Limpa();
}

void TQuorMail::AddAddress(const QString& endereco)
{
    // Recipients accumulate over repeated calls, whereas subject and body keep only the last value
    // set.
    Correio.Para << endereco;
}

void TQuorMail::SetSubject(const QString& assunto)
{
    Correio.Assunto = assunto;
}

void TQuorMail::SetBody(const QString& texto)
{
    Correio.Corpo = texto;
}

void TQuorMail::SetAltBody(const QString&)
{
    // Corpo em texto simples: não há parte alternativa.
}

void TQuorMail::ClearAttachments()
{
    Correio.Anexos.clear();
}

void TQuorMail::AddAttachment(const QString& arquivo)
{
    Correio.AnexaArquivo(arquivo);
}

void TQuorMail::AddAttachment(QIODevice& stream, const QString& nomeArquivo)
{
    // readAll starts at the stream's current position, so the caller must have it at the beginning
    // of the content. The bytes are kept in the attachment, and the stream is not needed after
    // this call.
    Correio.Anexos.append({nomeArquivo, stream.readAll()});
}

void TQuorMail::AddCC(const QString& endereco)
{
    Correio.Copia << endereco;
}

void TQuorMail::AddBCC(const QString& endereco)
{
    Correio.CopiaOculta << endereco;
}

void TQuorMail::AddReplyTo(const QString& endereco)
{
    Correio.ResponderPara << endereco;
}

void TQuorMail::Send()
{
    // Nothing is returned: EnviaEmail takes a normal return as sent and an exception as failure.
    Correio.Envia();
}

// The account is read from the database on each call, so a changed setting applies from the next
// message on. Only the account part of the component is touched; recipients and content stay as
// they are.
void ConfiguraEmail(TQuorMail& mail)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa, IConfigCertificado> Config;
    TQuorDB db;
    TContaSMTP& c = mail.Correio.Conta;
    c.Host = LeConfig(db, CampoEmailHost);
    bool ok = false;
    const int porta = LeConfig(db, CampoEmailPorta).toInt(&ok);
    // Falls back to 587 whenever the text is not a number from 1 to 65535: "465" stays 465, while
    // "", "abc", "0" and "70000" all become 587.
    c.Porta = ok && porta > 0 && porta < 65536 ? porta : 587;
    c.Usuario = LeConfig(db, CampoEmailConta);
    // The login doubles as the sender address, so the account has to be written as a full e-mail
    // address.
    c.De = c.Usuario;
    const QString senha = LeConfig(db, CampoEmailSenha);
    // Settled first so that an empty password does not reach the last branch, which writes to the
    // database.
    if (senha.isEmpty()) {
        c.Senha.clear();
    } else if (Cifra::Cifrado(senha)) {
        // gravada com outra chave ("Chave Cifra" de outra máquina): nada se lê
        c.Senha = Config->DecifraSegredo(senha, CampoEmailSenha).value_or(QString());
    } else {
        // valor antigo, na codificação interna: volta cifrado já nesta leitura
        c.Senha = Tools->Decodifica(senha).remove(QRegularExpression(QStringLiteral("\\s")));
        // Stores exactly the text this send will use, already without whitespace, so that later
        // reads can go through the decryption branch.
        db.setConfig(CampoEmailSenha, Config->CifraSegredo(c.Senha, CampoEmailSenha));
    }
    c.TempoLimite = 30000;
    c.NomeDe = Config->GetRazao().trimmed();
}

void GravaContaEmail(const QString& host, const QString& porta, const QString& conta, const QString& senha)
{
    const TConfigPapeis<IConfigCertificado> Config;
    // cifrada antes de abrir o banco: uma senha longa demais não grava nada
    const QString cifrada = Config->CifraSegredo(senha.trimmed(), CampoEmailSenha);
    TQuorDB db;
    db.setConfig(CampoEmailHost, host.trimmed());
    // Saved as typed, with no range check; an unusable port is only replaced by 587 when
    // ConfiguraEmail reads it.
    db.setConfig(CampoEmailPorta, porta.trimmed());
    db.setConfig(CampoEmailConta, conta.trimmed());
    db.setConfig(CampoEmailSenha, cifrada);
}

// Rebuilds the note from its stored XML, links a PDF printout and the mail component to it, and
// lets the note send itself. The result is true only once EnviarEmail has returned without an
// exception.
bool TDoxTools::EnviaEmailNF(int id, const QString& destinatario, QString& mensagem)
{
    mensagem.clear();
    const QString endereco = destinatario.trimmed();
    const auto nf = CarregaNF(id, mensagem);
    if (!nf) return false;
    if (!PodeEnviarPorEmail(nf->GetSITUACAO(), nf->GetXML(), endereco,
                            QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA."),
                            QStringLiteral("Esta NF não tem o XML guardado, e é ele que vai anexado.\r\nRode o "
                                           "Consultar na nota: ele recupera o arquivo."),
                            mensagem))
        return false;

    // Declaration order matters: locals are destroyed in reverse, so nfe goes first, while the
    // mail and printout objects it was given still exist.
    std::unique_ptr<TQuorMail> mail;
    std::unique_ptr<TDoxDFeDANFeTextos> danfe;
    std::unique_ptr<TDoxNFeImpressaoComponente> ligacao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = NovoComponenteNF(nf->GetMODELO());
        nfe->NotasFiscais().LoadFromString(nf->GetXML());
        // Loading may yield no note without raising an exception. The result then stays false and
        // control still reaches the cleanup below.
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML da NF.");
        } else {
            NotaFiscal& nota = nfe->NotasFiscais().Items(0);
            // The layout follows the model inside the XML, not the one in the database record: 65
            // gets the NFC-e printout, any other model the DANFE.
            if (nota.NFe().Ide.mod == 65) {
                auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
                ConfiguraDANFCeA4(*d);
                danfe = std::move(d);
            } else {
                auto d = std::make_unique<TDoxNFeDANFeRL>();
                ConfiguraDANFeA4(*d);
                danfe = std::move(d);
            }
            // This is the system's common temporary folder, so the PDF has to be deleted by name
            // at the end. The CT-e version uses a folder of its own instead.
            danfe->SetPathPDF(QDir::tempPath());
            ligacao = std::make_unique<TDoxNFeImpressaoComponente>(*nfe);
            ligacao->Ligar(*danfe);

            mail = std::make_unique<TQuorMail>();
            ConfiguraEmail(*mail);
            nfe->SetMAIL(mail.get());

            const QString razao = Config->GetRazao().trimmed();
            const QStringList corpo = CorpoEmailDocumento(QStringLiteral("Segue em anexo a nota fiscal emitida."),
                                                          nf->GetNNF(), nf->GetSERIE().trimmed(), nf->GetMODELO(),
                                                          ExtraiChave(nf->GetCHAVE()));
            const QStringList copia = CopiaEmailEmpresa();

            AtualizaStatus(TextoEnviando);
            // The company address goes in twice, as copy and as reply-to, so that answers reach
            // the company.
            nota.EnviarEmail(endereco, QStringLiteral("Nota fiscal da empresa ") + razao, corpo, true, copia, {},
                             copia);
            mensagem = QStringLiteral("E-mail enviado para ") + endereco;
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = TextoFalha + TextoExcecaoNF(e);
        ok = false;
    }
    // O PDF da impressão não fica na pasta temporária, nem quando o envio falha.
    if (danfe && !danfe->ArquivoPDF().isEmpty()) QFile::remove(danfe->ArquivoPDF());
    // nfe is null when creating the component failed. Otherwise the borrowed pointers are cleared
    // here, before their owners go out of scope.
    if (nfe) {
        nfe->SetMAIL(nullptr);
        nfe->SetDANFE(nullptr);
        // A named local on purpose: its destructor runs at the closing brace, while nfe is still
        // alive.
        TSoltaCertificadoDFe solta{nfe.get()};
    }
    return ok;
}

// Follows the same path as EnviaEmailNF, except that the printout is set directly on the component
// and the PDF goes to a private folder.
bool TDoxTools::EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem)
{
    mensagem.clear();
    const QString endereco = destinatario.trimmed();
    const auto ct = CarregaCTe(id, mensagem);
    if (!ct) return false;
    if (!PodeEnviarPorEmail(ct->GetSITUACAO(), ct->GetXML(), endereco,
                            QStringLiteral("Só dá para enviar por e-mail o CT-e AUTORIZADO."),
                            QStringLiteral("Este CT-e não tem o XML guardado, e é ele que vai anexado.\r\nRode o "
                                           "Consultar no CT-e: ele recupera o arquivo."),
                            mensagem))
        return false;

    // O PDF do DACTE vai para uma pasta temporária só desta chamada (nome
    // imprevisível, apagada na saída, também quando o envio falha).
    QTemporaryDir pastaPDF;
    // The component is declared last and so destroyed first, before the printout and mail it
    // points to; the PDF folder above outlives all three.
    std::unique_ptr<TQuorMail> mail;
    std::unique_ptr<cte::TDoxCTeDACTeRL> dacte;
    std::unique_ptr<cte::TDoxCTe> componente;
    bool ok = false;
    try {
        // Raised inside the try so that it reaches the user through the same failure message as a
        // sending error.
        if (!pastaPDF.isValid())
            throw EQuor(QStringLiteral("não foi possível criar a pasta temporária do PDF: ") +
                        pastaPDF.errorString());
        componente = NovoComponenteCTe(ct->GetMODELO());
        componente->Conhecimentos().LoadFromString(ct->GetXML());
        if (componente->Conhecimentos().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML do CT-e.");
        } else {
            dacte = std::make_unique<cte::TDoxCTeDACTeRL>();
            ConfiguraDACTE(*dacte);
            dacte->SetPathPDF(pastaPDF.path());
            componente->SetDACTE(dacte.get());

            mail = std::make_unique<TQuorMail>();
            ConfiguraEmail(*mail);
            componente->SetMAIL(mail.get());

            const QString razao = Config->GetRazao().trimmed();
            const QStringList corpo =
                CorpoEmailDocumento(QStringLiteral("Segue em anexo o conhecimento de transporte emitido."),
                                    ct->GetNCT(), QString::number(ct->GetSERIE()), ct->GetMODELO(),
                                    ExtraiChave(ct->GetCHAVE()));
            const QStringList copia = CopiaEmailEmpresa();

            AtualizaStatus(TextoEnviando);
            componente->Conhecimentos().Items(0).EnviarEmail(
                endereco, QStringLiteral("Conhecimento de transporte (CT-e) da empresa ") + razao, corpo, true, copia,
                {}, copia, false, {});
            mensagem = QStringLiteral("E-mail enviado para ") + endereco;
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = TextoFalha + TextoExcecaoNF(e);
        ok = false;
    }
    // Same cleanup as for the NF, without a file to delete, since the temporary folder removes
    // itself with its contents.
    if (componente) {
        componente->SetMAIL(nullptr);
        componente->SetDACTE(nullptr);
        TSoltaCertificadoDFe solta{componente.get()};
    }
    return ok;
}

// Fills the mail component directly, with no fiscal component involved. A null corpo is accepted
// and leaves the body unset.
bool TDoxTools::EnviaEmail(const QString& para, const QString& copia, const QString& assunto,
                           const QStringList* corpo, const QStringList& anexos, QString& mensagem)
{
    mensagem.clear();
    const QString destinatario = para.trimmed().toLower();
    const QString segundo = copia.trimmed().toLower();
    if (!ValidarEmail(destinatario).isEmpty()) {
        mensagem = QStringLiteral("E-mail do destinatário inválido: ") + destinatario;
        return false;
    }
    if (anexos.isEmpty()) {
        mensagem = QStringLiteral("Não há anexo para enviar.");
        return false;
    }
    // Every path is checked before the account is loaded, so one missing file, or a folder given
    // as a file, stops the whole message.
    for (const QString& anexo : anexos) {
        if (!QFileInfo(anexo).isFile()) {
            mensagem = QStringLiteral("Anexo não encontrado: ") + anexo;
            return false;
        }
    }
    try {
        TQuorMail mail;
        ConfiguraEmail(mail);
        mail.Correio.Para << destinatario;
        // The second address is optional: when empty or invalid it is dropped without a message
        // and the e-mail still goes to the main recipient. When valid, it also receives the
        // replies.
        if (!segundo.isEmpty() && ValidarEmail(segundo).isEmpty()) {
            mail.Correio.Copia << segundo;
            mail.Correio.ResponderPara << segundo;
        }
        mail.Correio.Assunto = assunto;
        if (corpo) mail.Correio.Corpo = corpo->join(QStringLiteral("\r\n"));
        // Only the last part of the path names the attachment: "/tmp/x/nota.pdf" arrives as
        // "nota.pdf", without exposing local folders.
        for (const QString& anexo : anexos) mail.Correio.AnexaArquivo(anexo, QFileInfo(anexo).fileName());
        AtualizaStatus(TextoEnviando);
        mail.Send();
    } catch (const std::exception& e) {
        mensagem = TextoFalha + TextoExcecaoNF(e);
        return false;
    }
    mensagem = QStringLiteral("E-mail enviado para ") + destinatario;
    return true;
}
