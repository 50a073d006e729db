#pragma once
// Cifra de segredos guardados (senhas em configurações): AES-256-GCM do
// OpenSSL. O texto cifrado leva o prefixo "$gcm1$" e, em Base64, o vetor de
// 12 bytes, o conteúdo cifrado e a etiqueta de 16 bytes; o contexto (o nome
// da configuração, por exemplo) entra como dado autenticado, de modo que um
// valor copiado para outra chave não decifra.
//
// A chave (32 bytes) nunca fica no código: quem cifra a recebe de uma
// configuração.
#include <QByteArray>
#include <QString>

#include <optional>

namespace Cifra {

inline constexpr int TamanhoChave = 32;
inline const QString Prefixo = QStringLiteral("$gcm1$");

// Chave nova, aleatória (gerador do OpenSSL).
QByteArray NovaChave();
// Chave em texto (Base64) e de volta; texto inválido ou de outro tamanho: nullopt.
QString ChaveParaTexto(const QByteArray& chave);
std::optional<QByteArray> ChaveDeTexto(const QString& texto);

// O texto tem o prefixo do texto cifrado?
bool Cifrado(const QString& texto);
// Cifra o texto (UTF-8). Chave de outro tamanho levanta std::invalid_argument.
QString CifraTexto(const QString& texto, const QByteArray& chave, const QString& contexto);
// Decifra; chave errada, contexto errado, texto alterado ou sem o prefixo: nullopt.
std::optional<QString> DecifraTexto(const QString& cifrado, const QByteArray& chave, const QString& contexto);
// Tamanho (em caracteres) do texto cifrado de um texto de n bytes UTF-8.
int TamanhoCifrado(int bytes);

} // namespace Cifra
