/*
 * Encrypts short texts with AES-256-GCM and turns keys and results into plain text that fits in a
 * settings file. CifraTexto joins vector, content and tag in that order, and DecifraTexto cuts the
 * same three pieces by their fixed sizes, so the two must change together. Key and context must be
 * the same on both sides. Encryption reports failure by exception, while decryption answers
 * nullopt without telling the cause.
 */
#include "platform/Cifra.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace Cifra {
namespace {

constexpr int TamanhoVetor = 12;
constexpr int TamanhoEtiqueta = 16;

// Lets unique_ptr free the OpenSSL context on every exit, including the exceptions.
struct TLiberaContexto {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TContexto = std::unique_ptr<EVP_CIPHER_CTX, TLiberaContexto>;

const unsigned char* Bytes(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

} // namespace

QByteArray NovaChave()
{
    QByteArray chave(TamanhoChave, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), TamanhoChave) != 1)
        throw std::runtime_error("gerador aleatório do OpenSSL indisponível");
    return chave;
}

QString ChaveParaTexto(const QByteArray& chave)
{
    return QString::fromLatin1(chave.toBase64());
}

std::optional<QByteArray> ChaveDeTexto(const QString& texto)
{
    // Blanks at the ends are accepted, as in a value pasted by hand; any other character outside
    // Base64 rejects the whole key instead of being skipped.
    const auto r = QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != TamanhoChave) return std::nullopt;
    return r.decoded;
}

bool Cifrado(const QString& texto)
{
    return texto.startsWith(Prefixo);
}

int TamanhoCifrado(int bytes)
{
    // Base64 turns each started group of 3 bytes into 4 characters. For 5 bytes: 12 + 5 + 16 = 33,
    // which gives 44, plus the 6 of the prefix, 50 in all.
    const int n = TamanhoVetor + bytes + TamanhoEtiqueta;
    return int(Prefixo.size()) + 4 * ((n + 2) / 3);
}

QString CifraTexto(const QString& texto, const QByteArray& chave, const QString& contexto)
{
    // OpenSSL receives only a pointer and reads 32 bytes from it, so a shorter key would be read
    // past its end.
    if (chave.size() != TamanhoChave) throw std::invalid_argument("chave de cifra com tamanho errado");
    const QByteArray claro = texto.toUtf8();
    const QByteArray aad = contexto.toUtf8();
    QByteArray vetor(TamanhoVetor, '\0');
    // GCM must not repeat a vector under the same key. A new one is drawn on each call, so the
    // same text gives a different result each time.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(vetor.data()), TamanhoVetor) != 1)
        throw std::runtime_error("gerador aleatório do OpenSSL indisponível");

    TContexto c(EVP_CIPHER_CTX_new());
    QByteArray saida(claro.size() + 16, '\0');
    QByteArray etiqueta(TamanhoEtiqueta, '\0');
    int n = 0;
    int total = 0;
    auto* out = reinterpret_cast<unsigned char*>(saida.data());
    // The order matters: cipher, vector size, then key and vector, context, content, and the tag
    // only after the final step. The && stops at the first failure. Each call overwrites n, so
    // total takes the length in between.
    const bool ok =
        c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, TamanhoVetor, nullptr) == 1 &&
        EVP_EncryptInit_ex(c.get(), nullptr, nullptr, Bytes(chave), Bytes(vetor)) == 1 &&
        (aad.isEmpty() || EVP_EncryptUpdate(c.get(), nullptr, &n, Bytes(aad), int(aad.size())) == 1) &&
        EVP_EncryptUpdate(c.get(), out, &n, Bytes(claro), int(claro.size())) == 1 && ((total = n), true) &&
        EVP_EncryptFinal_ex(c.get(), out + total, &n) == 1 && ((total += n), true) &&
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, TamanhoEtiqueta, etiqueta.data()) == 1;
    if (!ok) throw std::runtime_error("falha ao cifrar com AES-GCM");
    saida.resize(total);
    return Prefixo + QString::fromLatin1((vetor + saida + etiqueta).toBase64());
}

std::optional<QString> DecifraTexto(const QString& cifrado, const QByteArray& chave, const QString& contexto)
{
    if (chave.size() != TamanhoChave || !Cifrado(cifrado)) return std::nullopt;
    const auto r = QByteArray::fromBase64Encoding(cifrado.mid(Prefixo.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // The minimum is 28 bytes, vector plus tag; exactly 28 means an empty content.
    if (!r || r.decoded.size() < TamanhoVetor + TamanhoEtiqueta) return std::nullopt;
    const QByteArray& b = r.decoded;
    const QByteArray vetor = b.left(TamanhoVetor);
    const QByteArray conteudo = b.mid(TamanhoVetor, b.size() - TamanhoVetor - TamanhoEtiqueta);
    QByteArray etiqueta = b.right(TamanhoEtiqueta);
    const QByteArray aad = contexto.toUtf8();

    TContexto c(EVP_CIPHER_CTX_new());
    QByteArray saida(conteudo.size() + 16, '\0');
    int n = 0;
    int total = 0;
    auto* out = reinterpret_cast<unsigned char*>(saida.data());
    // The expected tag is handed over before the final step, because that is where OpenSSL
    // compares it. Until then the bytes in saida are not authenticated, so they are dropped when
    // any step fails.
    const bool ok =
        c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, TamanhoVetor, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.get(), nullptr, nullptr, Bytes(chave), Bytes(vetor)) == 1 &&
        (aad.isEmpty() || EVP_DecryptUpdate(c.get(), nullptr, &n, Bytes(aad), int(aad.size())) == 1) &&
        EVP_DecryptUpdate(c.get(), out, &n, Bytes(conteudo), int(conteudo.size())) == 1 && ((total = n), true) &&
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, TamanhoEtiqueta, etiqueta.data()) == 1 &&
        EVP_DecryptFinal_ex(c.get(), out + total, &n) == 1;
    if (!ok) return std::nullopt;
    total += n;
    saida.resize(total);
    return QString::fromUtf8(saida);
}

} // namespace Cifra
