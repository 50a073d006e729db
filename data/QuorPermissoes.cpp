/*
 * Answers whether the logged user holds a right, and runs a support window that a password opens
 * for a fixed time. Pode reads a bit mask cached for one user and reloads it when the logged user
 * is another. PodeSuporte asks for the password, checks it against the stored value and sets the
 * closing time, which SuporteLiberado and SegundosSuporte compare with a clock that can be
 * replaced. Passwords are kept as salted PBKDF2 records that GeraHashSenha writes and
 * ConfereHashSenha reads. Denials, openings, early closings and the change of the default password
 * leave audit lines.
 */
#include "data/QuorPermissoes.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorConfigPapel.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

TPermissoes PermissoesUsuario = 0;
int PermissoesDoUsuario = -1;
QDateTime SuporteLiberadoAte;

namespace {

std::function<void()> g_aoLiberar;
std::function<QDateTime()> g_relogio;

QDateTime Agora()
{
    return g_relogio ? g_relogio() : QDateTime::currentDateTime();
}

// Gives 0 when no session configuration is registered. That differs from the -1 of an empty cache,
// so Pode still loads the rights for user 0 instead of trusting a mask that belongs to nobody.
int UsuarioLogado()
{
    const std::shared_ptr<IConfigSessao> config = PapelDoConfig<IConfigSessao>();
    return config ? config->GetUsuarioID() : 0;
}

void Audita(const QString& campo, const QString& identificacao)
{
    NovoAuditoriaModel()->registra(QStringLiteral("SUPORTE"), campo, QString(), QString(), identificacao);
}

const QString kPrefixoHash = QStringLiteral("PBKDF2-SHA256");
constexpr int kTamanhoHash = 32;

// Stretches the password, as UTF-8, into tamanho bytes. An empty result means OpenSSL failed:
// GeraHashSenha then returns no record, and IguaisTempoConstante refuses the empty array.
QByteArray Deriva(const QString& senha, const QByteArray& sal, int iteracoes, int tamanho)
{
    const QByteArray s = senha.toUtf8();
    QByteArray saida(tamanho, '\0');
    if (PKCS5_PBKDF2_HMAC(s.constData(), int(s.size()), reinterpret_cast<const unsigned char*>(sal.constData()),
                          int(sal.size()), iteracoes, EVP_sha256(), tamanho,
                          reinterpret_cast<unsigned char*>(saida.data())) != 1)
        return {};
    return saida;
}

bool IguaisTempoConstante(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp takes a single length, so the sizes must match first. Two empty arrays count
    // as different; otherwise a failed derivation could pass for a match.
    if (a.size() != b.size() || a.isEmpty()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

void CarregaPermissoes()
{
    const int id = UsuarioLogado();
    // The owner is noted only after the mask is loaded. If carrega throws, PermissoesDoUsuario
    // keeps its old value and the next Pode tries the load again.
    PermissoesUsuario = NovoPermissaoModel()->carrega(id);
    PermissoesDoUsuario = id;
}

void LimpaPermissoes()
{
    PermissoesUsuario = 0;
    PermissoesDoUsuario = -1;
    SuporteLiberadoAte = QDateTime();
}

bool Pode(TPermissao permissao, bool avisa)
{
    const int id = UsuarioLogado();
    // User 1 passes before the cache is looked at, so this answer doesn't depend on the rows of
    // PERMISSOES.
    if (id == 1) return true;
    if (id != PermissoesDoUsuario) CarregaPermissoes();
    const int i = int(permissao);
    // Each right is one bit: right 3 tests mask value 8 (1 shifted by 3). The range is checked
    // first because a shift by a negative or too large count is undefined in C++.
    const bool resultado = i >= 0 && i < QuantidadePermissoes && (PermissoesUsuario & (TPermissoes(1) << i)) != 0;
    if (!resultado && avisa) {
        // A value outside the enumeration appears as its number, since NomePermissao has no entry
        // to index for it.
        const QString nome = (i >= 0 && i < QuantidadePermissoes) ? NomePermissao[size_t(i)] : QString::number(i);
        Tools->Aviso(LocalUnidade(QStringLiteral("QuorCore.Pode"), __LINE__),
                     QStringLiteral("Você não tem permissão para: ") + nome + QStringLiteral("!") + QuebraMensagem +
                         QStringLiteral("Peça ao gerente para liberar."));
    }
    return resultado;
}

bool SuporteLiberado()
{
    // The closing instant itself still counts as open.
    return SuporteLiberadoAte.isValid() && Agora() <= SuporteLiberadoAte;
}

int SegundosSuporte()
{
    if (!SuporteLiberadoAte.isValid()) return 0;
    const qint64 ms = Agora().msecsTo(SuporteLiberadoAte);
    if (ms <= 0) return 0;
    // Adding 999 rounds up: 1 ms gives 1, 1000 ms gives 1 and 1001 ms gives 2, so the countdown
    // doesn't show zero while time remains.
    return int((ms + 999) / 1000);
}

void EncerraSuporte()
{
    if (!SuporteLiberadoAte.isValid()) return;
    SuporteLiberadoAte = QDateTime();
    Audita(QStringLiteral("LOGOUT"), QStringLiteral("Suporte encerrou a janela antes do prazo"));
}

bool SenhaSuporteEhPadrao()
{
    return Tools && Tools->SenhaSuporte() == SenhaSuportePadrao();
}

namespace {

// Pede a senha nova do suporte (duas vezes) e a grava nesta máquina, como
// resumo salgado cifrado; false quando a pessoa desiste ou erra a confirmação.
bool TrocaSenhaSuportePadrao(const QString& senhaAtual)
{
    // Configurações que a função lê (segurança); encobre o Config global.
    const TConfigPapeis<IConfigSeguranca> Config;
    const QString local = LocalUnidade(QStringLiteral("QuorCore.PodeSuporte"), __LINE__);
    QString senha, confirma;
    if (!Tools->InputTexto(QStringLiteral("Primeiro acesso: defina a nova senha do suporte"), senha, true, false, true))
        return false;
    senha = senha.trimmed();
    if (senha.isEmpty()) {
        Tools->Aviso(local, QStringLiteral("Não foi informada a nova senha do suporte!"));
        return false;
    }
    // senhaAtual is what the person has just typed and PodeSuporte has accepted. The second test
    // covers a default that is itself a hash record; for a plain text default it gives false and
    // the first test decides.
    if (senha == senhaAtual || ConfereHashSenha(senha, SenhaSuportePadrao())) {
        Tools->Aviso(local, QStringLiteral("A nova senha deve ser diferente da senha padrão!"));
        return false;
    }
    if (!Tools->InputTexto(QStringLiteral("Confirme a nova senha do suporte"), confirma, true, false, true)) return false;
    if (confirma.trimmed() != senha) {
        Tools->Aviso(local, QStringLiteral("A senha e a confirmação da senha devem ser iguais!"));
        return false;
    }
    // The record is empty when the salt or the derivation failed. Nothing is written then, and the
    // caller keeps the window closed.
    const QString registro = GeraHashSenha(senha);
    if (registro.isEmpty() || !Config) {
        Tools->Aviso(local, QStringLiteral("Não foi possível gravar a nova senha do suporte!"));
        return false;
    }
    Config->SetSenhaSuporte(Tools->Codifica(registro));
    Audita(QStringLiteral("SENHA"), QStringLiteral("Senha do suporte trocada no primeiro acesso"));
    return true;
}

} // namespace

bool PodeSuporte(const QString& acao)
{
    // Inside the window the action passes without a prompt or an audit line, and the closing time
    // isn't extended.
    if (SuporteLiberado()) return true;
    QString senha;
    if (!Tools->InputTexto(QStringLiteral("Senha do suporte para ") + acao, senha, true, false, true)) return false;
    // The ends are trimmed here just as TrocaSenhaSuportePadrao trims the new password before
    // hashing it. Trimming on one side only would make a password typed with a trailing blank
    // fail.
    if (!ConfereSenhaSuporte(senha.trimmed())) {
        Audita(QStringLiteral("SENHA"), QStringLiteral("Senha do suporte NEGADA para: ") + acao);
        Tools->Aviso(LocalUnidade(QStringLiteral("QuorCore.PodeSuporte"), __LINE__),
                     QStringLiteral("Senha do suporte inválida!"));
        return false;
    }
    // Primeiro uso com a senha padrão: a máquina passa a ter a sua (como a
    // do GERENTE no primeiro login); sem a troca a janela não abre.
    if (SenhaSuporteEhPadrao() && !TrocaSenhaSuportePadrao(senha.trimmed())) return false;
    // The closing time is set before the callback, so a listener that reads SuporteLiberado or
    // SegundosSuporte already finds the window open.
    SuporteLiberadoAte = Agora().addSecs(DuracaoSuporteSegundos);
    if (g_aoLiberar) g_aoLiberar();
    Audita(QStringLiteral("LIBERACAO"), QStringLiteral("Suporte liberou: ") + acao);
    return true;
}

// The seconds are padded to two digits: 420 shows as 7:00 and 65 as 1:05.
QString TituloComSuporte(const QString& titulo, int segundos)
{
    return QStringLiteral("%1   [ SUPORTE LIBERADO — %2:%3 ]")
        .arg(titulo)
        .arg(segundos / 60)
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

void DefineAoLiberarSuporte(std::function<void()> aoLiberar)
{
    g_aoLiberar = std::move(aoLiberar);
}

void DefineRelogioSuporte(std::function<QDateTime()> relogio)
{
    g_relogio = std::move(relogio);
}

QString GeraHashSenha(const QString& senha, int iteracoes)
{
    if (iteracoes < 1) iteracoes = 1;
    QByteArray sal(16, '\0');
    // Each call draws a new salt, so the same password gives a different record each time. Records
    // can't be compared as text, only through ConfereHashSenha.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), int(sal.size())) != 1) return {};
    const QByteArray hash = Deriva(senha, sal, iteracoes, kTamanhoHash);
    if (hash.isEmpty()) return {};
    return kPrefixoHash + QLatin1Char('$') + QString::number(iteracoes) + QLatin1Char('$') +
           QString::fromLatin1(sal.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool EhHashSenha(const QString& texto)
{
    // Three separators make exactly four parts, which is what lets ConfereHashSenha index
    // partes[1] to partes[3]. Base64 has no dollar sign, so salt and hash can't add a separator.
    return texto.startsWith(kPrefixoHash + QLatin1Char('$')) && texto.count(QLatin1Char('$')) == 3;
}

bool ConfereHashSenha(const QString& senha, const QString& registro)
{
    if (!EhHashSenha(registro)) return false;
    const QStringList partes = registro.split(QLatin1Char('$'));
    bool ok = false;
    const int iteracoes = partes[1].toInt(&ok);
    // The count comes from stored text. The upper limit bounds how long one check can take, and a
    // record outside the range is refused before any derivation.
    if (!ok || iteracoes < 1 || iteracoes > 10000000) return false;
    const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
    if (sal.isEmpty() || esperado.isEmpty()) return false;
    // The derived length follows the stored hash and the iterations follow the record, so older
    // records still check after the default count of GeraHashSenha changes.
    return IguaisTempoConstante(Deriva(senha, sal, iteracoes, int(esperado.size())), esperado);
}

bool ConfereSenhaSuporte(const QString& digitada)
{
    if (!Tools) return false;
    const QString guardada = Tools->SenhaSuporte();
    if (EhHashSenha(guardada)) return ConfereHashSenha(digitada, guardada);
    // Senha em texto (instalações que ainda não têm o hash): compara os
    // resumos, de tamanho fixo, em tempo constante.
    if (guardada.isEmpty()) return false;
    unsigned char a[EVP_MAX_MD_SIZE], b[EVP_MAX_MD_SIZE];
    unsigned int na = 0, nb = 0;
    const QByteArray x = digitada.toUtf8(), y = guardada.toUtf8();
    if (EVP_Digest(x.constData(), size_t(x.size()), a, &na, EVP_sha256(), nullptr) != 1) return false;
    if (EVP_Digest(y.constData(), size_t(y.size()), b, &nb, EVP_sha256(), nullptr) != 1) return false;
    return na == nb && CRYPTO_memcmp(a, b, na) == 0;
}
