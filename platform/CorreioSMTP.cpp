/*
 * Turns the fields of a mail object into a MIME message and hands it to a replaceable transport.
 * Envia drives the path: MontaMensagem builds the bytes, Destinatarios collects the envelope
 * addresses, and both go with the account to the function stored by DefineTransporteSMTP or, when
 * none is stored, to EnviaPorSMTP. The stored function is shared by the whole process, so
 * replacing it affects later sends from other objects too. Header texts pass through small helpers
 * that flatten line breaks and encode non-ASCII characters. Problems found here and failed
 * transfers are raised as ECorreio.
 */
#include "platform/CorreioSMTP.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

// The function-local static is created on the first call, so it does not depend on the
// initialisation order of other globals. It comes back by reference because DefineTransporteSMTP
// assigns through it.
TTransporteSMTP& Transporte()
{
    static TTransporteSMTP t;
    return t;
}

// Cabeçalho nunca leva quebra de linha vinda de fora.
QString UmaLinha(const QString& texto)
{
    // CR and LF each become a space, so "a\r\nb" ends up as "a", two spaces and "b". Without this,
    // a break inside a value would start a new header line.
    QString s = texto;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// Accepts 0x20 to 0x7e, so a tab already counts as not simple, while an empty text counts as
// simple.
bool AsciiSimples(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// Base64 em linhas de 76 caracteres terminadas em CRLF.
QByteArray Base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    // Two extra bytes for each full line and two for a partial last one: 100 bytes give 136
    // characters, split as 76 + 60, and 140 bytes with the line ends.
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) r += b.mid(i, 76) + "\r\n";
    return r;
}

QByteArray Endereco(const QString& nome, const QString& email)
{
    const QString e = UmaLinha(email);
    if (UmaLinha(nome).isEmpty()) return e.toUtf8();
    QString n = UmaLinha(nome);
    QByteArray nomeCod = CodificaCabecalho(n);
    // An unchanged result means the name was plain ASCII and needs quotes, since it may hold
    // commas or other special characters. An encoded word must stay outside quotes or readers
    // would show it undecoded.
    if (nomeCod == n.toUtf8()) {
        // Backslashes are doubled first; in the opposite order, the ones added before quotes would
        // be doubled as well.
        n.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        nomeCod = '"' + n.toUtf8() + '"';
    }
    return nomeCod + " <" + e.toUtf8() + '>';
}

QByteArray ListaEnderecos(const QStringList& lista)
{
    QByteArrayList r;
    for (const QString& e : lista) r << UmaLinha(e).toUtf8();
    return r.join(", ");
}

QByteArray DataRFC(const QDateTime& data)
{
    // Offset in minutes, with the sign written separately: -210 gives "-", 03 and 30, so "-0330".
    // For -30 the hour part is 0 and could not carry the sign itself.
    const int desloc = data.offsetFromUtc() / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(desloc < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(desloc) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(desloc) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // system language.
    return (QLocale::c().toString(data, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona).toLatin1();
}

// Texto da mensagem lido pelo libcurl aos pedaços.
struct TLeitura {
    const QByteArray* dados;
    qsizetype posicao = 0;
};

// libcurl calls this repeatedly, and posicao remembers how much was already delivered. Once
// nothing remains it returns 0, which libcurl takes as the end of the message.
size_t LeMensagem(char* destino, size_t tamanho, size_t quantidade, void* usuario)
{
    auto* l = static_cast<TLeitura*>(usuario);
    const size_t cabe = tamanho * quantidade;
    const size_t resta = size_t(l->dados->size() - l->posicao);
    const size_t n = resta < cabe ? resta : cabe;
    if (n) std::memcpy(destino, l->dados->constData() + l->posicao, n);
    l->posicao += qsizetype(n);
    return n;
}

} // namespace

QString ValidarEmail(const QString& endereco)
{
    const QString e = endereco.trimmed();
    if (e.isEmpty()) return QStringLiteral("E-mail não informado.");
    // The last group must occur at least once, so the domain needs a dot: "ana@localhost" is
    // refused.
    static const QRegularExpression formato(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@"
        "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    if (e.size() > 254 || !formato.match(e).hasMatch()) return QStringLiteral("E-mail inválido: ") + e;
    return QString();
}

QByteArray CodificaCabecalho(const QString& texto)
{
    if (AsciiSimples(texto)) return texto.toUtf8();
    // Palavras de até 75 caracteres: pedaços de 45 bytes, sem partir um
    // caractere UTF-8 ao meio.
    const QByteArray utf8 = texto.toUtf8();
    QByteArrayList partes;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // The cut moves back while it points at a UTF-8 continuation byte. With 44 ASCII letters
        // followed by "é", position 45 is the second byte of "é", so the piece ends at 44 and the
        // letter opens the next one. A full 45-byte piece gives 60 base64 characters, 72 with the
        // markers.
        qsizetype fim = qMin(i + 45, utf8.size());
        while (fim < utf8.size() && fim > i && (uchar(utf8[fim]) & 0xC0) == 0x80) --fim;
        partes << "=?UTF-8?B?" + utf8.mid(i, fim - i).toBase64() + "?=";
        i = fim;
    }
    // A line break followed by a space continues the same header, and readers drop that space
    // between adjacent encoded words.
    return partes.join("\r\n ");
}

void TCorreioSMTP::AnexaArquivo(const QString& arquivo, const QString& nome)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw ECorreio(QStringLiteral("Não foi possível ler o anexo ") + arquivo);
    Anexos.append({nome.isEmpty() ? QFileInfo(arquivo).fileName() : nome, f.readAll()});
}

void TCorreioSMTP::Limpa()
{
    // Conta is left as it is, so the object can compose another message for the same account.
    Para.clear();
    Copia.clear();
    CopiaOculta.clear();
    ResponderPara.clear();
    Assunto.clear();
    Corpo.clear();
    Anexos.clear();
}

QStringList TCorreioSMTP::Destinatarios() const
{
    QStringList r;
    for (const QStringList* l : {&Para, &Copia, &CopiaOculta})
        for (const QString& e : *l)
            if (!UmaLinha(e).isEmpty() && !r.contains(UmaLinha(e), Qt::CaseInsensitive)) r << UmaLinha(e);
    return r;
}

QByteArray TCorreioSMTP::MontaMensagem(const QDateTime& data) const
{
    // Base64 never contains an underscore, so the boundary cannot appear inside the encoded body
    // or an attachment.
    const QByteArray fronteira =
        "=_balvex_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_=";
    QByteArray m;
    m += "Date: " + DataRFC(data) + "\r\n";
    m += "From: " + Endereco(Conta.NomeDe, Conta.De) + "\r\n";
    // CopiaOculta has no header here on purpose: those addresses travel only in the envelope, and
    // writing them would reveal them to the other recipients.
    m += "To: " + ListaEnderecos(Para) + "\r\n";
    if (!Copia.isEmpty()) m += "Cc: " + ListaEnderecos(Copia) + "\r\n";
    if (!ResponderPara.isEmpty()) m += "Reply-To: " + ListaEnderecos(ResponderPara) + "\r\n";
    m += "Subject: " + CodificaCabecalho(UmaLinha(Assunto)) + "\r\n";
    m += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' +
         QByteArray::number(data.toMSecsSinceEpoch()) + '@' +
         UmaLinha(Conta.De).section(QLatin1Char('@'), 1).toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    QString corpo = Corpo;
    // Reducing CRLF to LF first avoids turning an existing CRLF into CR CR LF, and leaves mixed
    // texts with uniform line ends.
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m += "--" + fronteira + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += Base64EmLinhas(corpo.toUtf8());
    for (const TAnexo& a : Anexos) {
        // The name is placed between double quotes in two headers, so a quote inside it becomes an
        // apostrophe rather than closing the value early.
        const QByteArray nome = CodificaCabecalho(UmaLinha(a.Nome)).replace('"', '\'');
        m += "--" + fronteira + "\r\n";
        m += "Content-Type: application/octet-stream; name=\"" + nome + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + nome + "\"\r\n\r\n";
        m += Base64EmLinhas(a.Dados);
    }
    m += "--" + fronteira + "--\r\n";
    return m;
}

void TCorreioSMTP::Envia()
{
    if (Para.isEmpty()) throw ECorreio(QStringLiteral("A mensagem não tem destinatário."));
    const QByteArray mensagem = MontaMensagem();
    if (Transporte())
        Transporte()(Conta, Destinatarios(), mensagem);
    else
        EnviaPorSMTP(Conta, Destinatarios(), mensagem);
}

void DefineTransporteSMTP(TTransporteSMTP transporte)
{
    Transporte() = std::move(transporte);
}

void EnviaPorSMTP(const TContaSMTP& conta, const QStringList& destinatarios, const QByteArray& mensagem)
{
    if (conta.Host.trimmed().isEmpty() || conta.De.trimmed().isEmpty())
        throw ECorreio(QStringLiteral("A conta de envio de e-mail não está configurada (servidor e endereço)."));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ECorreio(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    curl_slist* lista = nullptr;
    for (const QString& d : destinatarios) lista = curl_slist_append(lista, ('<' + d.toUtf8() + '>').constData());
    // Owns the list for the rest of the function, including the throw at the end. libcurl keeps
    // only the pointer, so the list must outlive curl_easy_perform.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(lista, &curl_slist_free_all);

    const QByteArray url = "smtp://" + conta.Host.trimmed().toUtf8() + ':' + QByteArray::number(conta.Porta);
    const QByteArray usuario = conta.Usuario.toUtf8();
    const QByteArray senha = conta.Senha.toUtf8();
    const QByteArray de = '<' + conta.De.trimmed().toUtf8() + '>';
    const QByteArray ca = conta.ArquivoCA.toUtf8();
    char erro[CURL_ERROR_SIZE] = {0};
    // libcurl also keeps plain pointers to this reader and to the error buffer, so both must stay
    // alive during the transfer.
    TLeitura leitura{&mensagem};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, lista);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeMensagem);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // The limit covers the whole transfer, not just idle time: at the default 30000, an upload
    // still progressing after 30 seconds is aborted.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(conta.TempoLimite));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(conta.TempoLimite));
    // Stops libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c);
    if (r == CURLE_OK) return;
    // The buffer holds the detailed reason when libcurl wrote one; otherwise the generic text for
    // the result code is used.
    QString texto = QString::fromUtf8(erro).trimmed();
    if (texto.isEmpty()) texto = QString::fromUtf8(curl_easy_strerror(r));
    long codigo = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    if (r == CURLE_LOGIN_DENIED) texto = QStringLiteral("o servidor recusou o usuário ou a senha da conta (%1)").arg(texto);
    else if (codigo > 0) texto += QStringLiteral(" (resposta %1 do servidor)").arg(codigo);
    // A senha nunca sai numa mensagem, mesmo que o servidor a repita.
    if (!conta.Senha.isEmpty()) texto.replace(conta.Senha, QStringLiteral("***"));
    throw ECorreio(texto);
}
