// A chave do cartão entra no OpenSSL como uma chave RSA com método próprio
// (a operação privada chama o cartão); as funções de método RSA são as
// "antigas" do OpenSSL 3, ainda a forma aceita pelo libssl para uma chave
// que não pode ser lida.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "fiscal/engine/DoxDFePKCS11.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Declarações mínimas da interface PKCS#11 (Cryptoki 2.x), só o que é usado.
using CK_ULONG = unsigned long;
using CK_RV = CK_ULONG;
using CK_SLOT_ID = CK_ULONG;
using CK_SESSION_HANDLE = CK_ULONG;
using CK_OBJECT_HANDLE = CK_ULONG;
using CK_FLAGS = CK_ULONG;
using CK_BYTE = unsigned char;
using CK_BBOOL = unsigned char;

// Both fields are plain numbers, not text: a version 2.40 arrives as major 2 and minor 40.
struct CK_VERSION {
    CK_BYTE major;
    CK_BYTE minor;
};
// The module fills this structure in place, so field order and sizes must match the Cryptoki
// layout. The two texts have a fixed 32 bytes, padded with blanks and without a terminating zero.
struct CK_INFO {
    CK_VERSION cryptokiVersion;
    CK_BYTE manufacturerID[32];
    CK_FLAGS flags;
    CK_BYTE libraryDescription[32];
    CK_VERSION libraryVersion;
};
// Serves in both directions. In a search template pValue points to the value to match; in a read
// it is the destination, and ulValueLen goes in as the capacity and comes back as the real length.
struct CK_ATTRIBUTE {
    CK_ULONG type;
    void* pValue;
    CK_ULONG ulValueLen;
};
struct CK_MECHANISM {
    CK_ULONG mechanism;
    void* pParameter;
    CK_ULONG ulParameterLen;
};
struct CK_C_INITIALIZE_ARGS {
    void* CreateMutex;
    void* DestroyMutex;
    void* LockMutex;
    void* UnlockMutex;
    CK_FLAGS flags;
    void* pReserved;
};

using FnInitialize = CK_RV (*)(void*);
using FnGetInfo = CK_RV (*)(CK_INFO*);
using FnGetSlotList = CK_RV (*)(CK_BBOOL, CK_SLOT_ID*, CK_ULONG*);
using FnOpenSession = CK_RV (*)(CK_SLOT_ID, CK_FLAGS, void*, void*, CK_SESSION_HANDLE*);
using FnCloseSession = CK_RV (*)(CK_SESSION_HANDLE);
using FnLogin = CK_RV (*)(CK_SESSION_HANDLE, CK_ULONG, const CK_BYTE*, CK_ULONG);
using FnLogout = CK_RV (*)(CK_SESSION_HANDLE);
using FnGetAttributeValue = CK_RV (*)(CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE*, CK_ULONG);
using FnFindObjectsInit = CK_RV (*)(CK_SESSION_HANDLE, CK_ATTRIBUTE*, CK_ULONG);
using FnFindObjects = CK_RV (*)(CK_SESSION_HANDLE, CK_OBJECT_HANDLE*, CK_ULONG, CK_ULONG*);
using FnFindObjectsFinal = CK_RV (*)(CK_SESSION_HANDLE);
using FnSignInit = CK_RV (*)(CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE);
using FnSign = CK_RV (*)(CK_SESSION_HANDLE, const CK_BYTE*, CK_ULONG, CK_BYTE*, CK_ULONG*);
using FnOutra = void*;

// A tabela de funções, na ordem fixada pela norma.
struct CK_FUNCTION_LIST {
    CK_VERSION version;
    FnInitialize C_Initialize;
    FnOutra C_Finalize;
    FnGetInfo C_GetInfo;
    FnOutra C_GetFunctionList;
    FnGetSlotList C_GetSlotList;
    FnOutra C_GetSlotInfo;
    FnOutra C_GetTokenInfo;
    FnOutra C_GetMechanismList;
    FnOutra C_GetMechanismInfo;
    FnOutra C_InitToken;
    FnOutra C_InitPIN;
    FnOutra C_SetPIN;
    FnOpenSession C_OpenSession;
    FnCloseSession C_CloseSession;
    FnOutra C_CloseAllSessions;
    FnOutra C_GetSessionInfo;
    FnOutra C_GetOperationState;
    FnOutra C_SetOperationState;
    FnLogin C_Login;
    FnLogout C_Logout;
    FnOutra C_CreateObject;
    FnOutra C_CopyObject;
    FnOutra C_DestroyObject;
    FnOutra C_GetObjectSize;
    FnGetAttributeValue C_GetAttributeValue;
    FnOutra C_SetAttributeValue;
    FnFindObjectsInit C_FindObjectsInit;
    FnFindObjects C_FindObjects;
    FnFindObjectsFinal C_FindObjectsFinal;
    // Entries typed FnOutra are never called, but each must keep its place: the module hands over
    // a pointer to its own table, so dropping or reordering one shifts the offset of those after
    // it and a call would land in the wrong function. Stopping after C_Sign is fine because the
    // table is read through that pointer and never copied.
    FnOutra C_EncryptInit, C_Encrypt, C_EncryptUpdate, C_EncryptFinal;
    FnOutra C_DecryptInit, C_Decrypt, C_DecryptUpdate, C_DecryptFinal;
    FnOutra C_DigestInit, C_Digest, C_DigestUpdate, C_DigestKey, C_DigestFinal;
    FnSignInit C_SignInit;
    FnSign C_Sign;
    // (as demais funções não são usadas)
};
using FnGetFunctionList = CK_RV (*)(CK_FUNCTION_LIST**);

constexpr CK_RV CKR_OK = 0x0;
constexpr CK_RV CKR_DEVICE_REMOVED = 0x32;
constexpr CK_RV CKR_PIN_INCORRECT = 0xA0;
constexpr CK_RV CKR_PIN_INVALID = 0xA1;
constexpr CK_RV CKR_PIN_LEN_RANGE = 0xA2;
constexpr CK_RV CKR_PIN_EXPIRED = 0xA3;
constexpr CK_RV CKR_PIN_LOCKED = 0xA4;
constexpr CK_RV CKR_SESSION_HANDLE_INVALID = 0xB3;
constexpr CK_RV CKR_TOKEN_NOT_PRESENT = 0xE0;
constexpr CK_RV CKR_USER_ALREADY_LOGGED_IN = 0x100;
constexpr CK_RV CKR_USER_NOT_LOGGED_IN = 0x101;
constexpr CK_RV CKR_CRYPTOKI_ALREADY_INITIALIZED = 0x191;
constexpr CK_FLAGS CKF_SERIAL_SESSION = 0x4;
constexpr CK_FLAGS CKF_OS_LOCKING_OK = 0x2;
constexpr CK_ULONG CKU_USER = 1;
constexpr CK_ULONG CKA_CLASS = 0x0;
constexpr CK_ULONG CKA_VALUE = 0x11;
constexpr CK_ULONG CKA_ID = 0x102;
constexpr CK_ULONG CKO_CERTIFICATE = 1;
constexpr CK_ULONG CKO_PRIVATE_KEY = 3;
constexpr CK_ULONG CKM_RSA_PKCS = 0x1;
constexpr CK_ULONG CKM_RSA_X_509 = 0x3;

const QString CRLF = QStringLiteral("\r\n");

// Pads to eight hexadecimal digits. toUpper applies to the digits alone, so the prefix keeps its
// lowercase x: 0xA0 becomes 0x000000A0.
QString CodigoPKCS11(CK_RV rv) { return QStringLiteral("0x") + QStringLiteral("%1").arg(rv, 8, 16, QLatin1Char('0')).toUpper(); }

// Mensagem de uma falha do cartão, com o que fazer.
QString MensagemPKCS11(const QString& operacao, CK_RV rv)
{
    // The listed codes give a fixed text and ignore the operation name. Other codes fall to the
    // default, which names the call and the code: 0x5 from C_Login ends in "C_Login. Erro:
    // 0x00000005".
    switch (rv) {
    case CKR_PIN_INCORRECT:
        return QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi apresentado.");
    case CKR_PIN_LOCKED:
        return QStringLiteral("O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN "
                              "foi atingido");
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
        return QStringLiteral("O PIN informado para o certificado não é válido para este cartão. Confira o PIN nas "
                              "configurações do certificado.");
    case CKR_PIN_EXPIRED:
        return QStringLiteral("O PIN do cartão expirou. Troque o PIN com o programa do fabricante do cartão.");
    case CKR_DEVICE_REMOVED:
    case CKR_TOKEN_NOT_PRESENT:
        return QStringLiteral("O cartão ou token do certificado foi removido. Conecte-o e tente de novo.");
    case CKR_USER_NOT_LOGGED_IN:
        return QStringLiteral("O PIN do certificado não está mais apresentado ao cartão. Carregue o certificado de novo.");
    default:
        return QStringLiteral("Falha no cartão ou token do certificado em %1. Erro: %2").arg(operacao, CodigoPKCS11(rv));
    }
}

// ---------------------------------------------------------------------------
// Módulo carregado: um por caminho, para todo o processo (nunca descarregado:
// outras partes do processo podem estar usando o mesmo módulo).
struct TModulo {
    QString caminho;
    void* biblioteca = nullptr;
    CK_FUNCTION_LIST* f = nullptr;
    // Uma sessão por leitor, aberta na primeira vez e mantida: o PIN
    // apresentado vale enquanto houver uma sessão aberta no cartão.
    std::map<CK_SLOT_ID, CK_SESSION_HANDLE> sessoes;
    std::recursive_mutex trava; // cada sessão é usada por uma thread de cada vez
};

// Guards the process-wide state below: configured path, selector, serials with the PIN presented,
// refused PINs and the module map. It is not recursive, so a function holding it must not call
// another that takes it. Where both locks are needed, the module's trava comes first and this one
// second; the opposite nesting could deadlock.
std::mutex& TravaGlobal()
{
    static std::mutex m;
    return m;
}

// The accessor does not lock by itself; the caller must already hold TravaGlobal, and the same
// goes for the three accessors that follow.
QString& CaminhoConfigurado()
{
    static QString c;
    return c;
}

TDFePKCS11::TSelecionador& Selecionador()
{
    static TDFePKCS11::TSelecionador s;
    return s;
}

// Números de série com o PIN apresentado neste processo.
std::set<QString>& SeriesComPIN()
{
    static std::set<QString> s;
    return s;
}

// Resumo do último PIN recusado por número de série: o mesmo PIN não vai de
// novo ao cartão.
std::map<QString, QByteArray>& PINRecusado()
{
    static std::map<QString, QByteArray> m;
    return m;
}

QByteArray ResumoPIN(const QString& serie, const QByteArray& pin)
{
    // The zero byte separates the two parts, so serial "12" with PIN "34" and serial "123" with
    // PIN "4" do not produce the same input to the hash.
    return QCryptographicHash::hash(serie.toUtf8() + '\0' + pin, QCryptographicHash::Sha256);
}

// Returns the module for the configured path, or for the first default path that exists, loading
// it on first use. The map stores the entry only after every step has succeeded, so a failed load
// is tried again on the next call. The pointer stays valid while the process runs, which is why
// keys can keep it.
TModulo* AbrirModulo()
{
    std::lock_guard<std::mutex> g(TravaGlobal());
    static std::map<QString, std::unique_ptr<TModulo>> modulos;

    // Reads the variable directly because TravaGlobal is already held here; calling
    // CaminhoModulo() would lock it a second time and hang.
    QString caminho = CaminhoConfigurado().trimmed();
    if (caminho.isEmpty()) {
        // The test is that the file exists, not that it loads: if the first one found fails in
        // dlopen, the exception goes out and the remaining paths are not tried.
        for (const QString& c : TDFePKCS11::CaminhosPadrao())
            if (QFileInfo::exists(c)) {
                caminho = c;
                break;
            }
        if (caminho.isEmpty())
            throw EDoxDFeException(QStringLiteral(
                "Nenhum módulo PKCS#11 encontrado para ler o cartão ou token do certificado A3. Instale o driver do "
                "cartão (ou o OpenSC) e informe o caminho do módulo nas configurações do certificado."));
    }
    auto it = modulos.find(caminho);
    if (it != modulos.end()) return it->second.get();

    auto m = std::make_unique<TModulo>();
    m->caminho = caminho;
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of later in the
    // middle of a signature. RTLD_LOCAL keeps the module's symbols from being used to resolve
    // those of other libraries.
    m->biblioteca = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m->biblioteca)
        throw EDoxDFeException(QStringLiteral("Não foi possível carregar o módulo PKCS#11 do certificado A3: ") + caminho
            + CRLF + QStringLiteral("Confira se o driver do cartão está instalado e o caminho do módulo nas configurações."));
    auto obter = reinterpret_cast<FnGetFunctionList>(dlsym(m->biblioteca, "C_GetFunctionList"));
    if (!obter || obter(&m->f) != CKR_OK || !m->f) {
        dlclose(m->biblioteca);
        throw EDoxDFeException(QStringLiteral("O arquivo %1 não é um módulo PKCS#11 válido.").arg(caminho));
    }
    // With the mutex callbacks left null and CKF_OS_LOCKING_OK set, the module is told that
    // several threads will call it and that it may use the system's own locks. The reserved field
    // must be null, which the empty braces ensure.
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = m->f->C_Initialize(&args);
    // Already initialized counts as success: another part of the process may have started the same
    // library, and the initialization is valid for the whole process.
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        dlclose(m->biblioteca);
        throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_Initialize"), rv));
    }
    // The raw pointer is taken before the move, since m is null afterwards. The map owns the
    // object through unique_ptr, so its address does not change when other modules are added.
    TModulo* r = m.get();
    modulos[caminho] = std::move(m);
    return r;
}

// Asks twice: first for the count, then for the list. The argument 1 restricts the answer to
// readers with a token present. The second call rewrites n with the number filled in, so a card
// removed in between shortens the list; one inserted in between can make the call fail and throw.
std::vector<CK_SLOT_ID> LeitoresComCartao(TModulo* m)
{
    CK_ULONG n = 0;
    CK_RV rv = m->f->C_GetSlotList(1, nullptr, &n);
    if (rv != CKR_OK) throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_GetSlotList"), rv));
    std::vector<CK_SLOT_ID> lista(n);
    if (n > 0) {
        rv = m->f->C_GetSlotList(1, lista.data(), &n);
        if (rv != CKR_OK) throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_GetSlotList"), rv));
        lista.resize(n);
    }
    return lista;
}

// Sessão do leitor (aberta na primeira vez). Com a trava do módulo.
CK_SESSION_HANDLE Sessao(TModulo* m, CK_SLOT_ID leitor, bool reabrir = false)
{
    auto it = m->sessoes.find(leitor);
    if (it != m->sessoes.end() && !reabrir) return it->second;
    if (it != m->sessoes.end()) {
        // The result is ignored because the handle may already be invalid. Closing the last
        // session on a card also ends its login, so whoever asks to reopen must expect to present
        // the PIN again. The entry is erased before the new session opens, so a failure there
        // leaves no dead handle in the map.
        m->f->C_CloseSession(it->second);
        m->sessoes.erase(it);
    }
    CK_SESSION_HANDLE s = 0;
    const CK_RV rv = m->f->C_OpenSession(leitor, CKF_SERIAL_SESSION, nullptr, nullptr, &s);
    if (rv != CKR_OK) throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_OpenSession"), rv));
    m->sessoes[leitor] = s;
    return s;
}

// Reads the length first and then the value. An empty result covers a missing attribute, one the
// card will not reveal (length -1), a read error and a value that really is empty; the caller
// cannot tell them apart.
QByteArray Atributo(TModulo* m, CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ULONG tipo)
{
    CK_ATTRIBUTE a{tipo, nullptr, 0};
    if (m->f->C_GetAttributeValue(s, o, &a, 1) != CKR_OK || a.ulValueLen == static_cast<CK_ULONG>(-1)) return {};
    QByteArray v(static_cast<qsizetype>(a.ulValueLen), '\0');
    a.pValue = v.data();
    if (m->f->C_GetAttributeValue(s, o, &a, 1) != CKR_OK) return {};
    v.resize(static_cast<qsizetype>(a.ulValueLen));
    return v;
}

// Lists the objects of one class, narrowed by CKA_ID when an id is given. With an empty id the
// second filter entry is left out and every object of the class matches. The caller must hold the
// module lock, since a session has one search at a time.
std::vector<CK_OBJECT_HANDLE> Procurar(TModulo* m, CK_SESSION_HANDLE s, CK_ULONG classe, const QByteArray& id = {})
{
    CK_ATTRIBUTE filtro[2] = {{CKA_CLASS, &classe, sizeof(classe)},
        {CKA_ID, const_cast<char*>(id.constData()), static_cast<CK_ULONG>(id.size())}};
    std::vector<CK_OBJECT_HANDLE> achados;
    CK_RV rv = m->f->C_FindObjectsInit(s, filtro, id.isEmpty() ? 1 : 2);
    if (rv != CKR_OK) throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_FindObjectsInit"), rv));
    // Handles come in blocks of up to 32, and a call returning zero ends the loop: 40 objects take
    // three calls, giving 32, 8 and 0. An error in a later block also ends it, keeping what was
    // already found.
    CK_OBJECT_HANDLE bloco[32];
    CK_ULONG n = 0;
    while (m->f->C_FindObjects(s, bloco, 32, &n) == CKR_OK && n > 0) achados.insert(achados.end(), bloco, bloco + n);
    // Ends the search even when the loop stopped on an error; otherwise the session would still
    // have a search active and the next C_FindObjectsInit on it would be refused.
    m->f->C_FindObjectsFinal(s);
    return achados;
}

// Certificado encontrado no cartão.
struct TCertificadoCartao {
    CK_SLOT_ID leitor = 0;
    QByteArray id;   // CKA_ID, que liga o certificado à sua chave
    QByteArray der;
};

// Gathers the certificates of all readers with a card. A reader that fails is skipped and does not
// spoil the others, but a failure to list the readers themselves goes up to the caller. No PIN is
// presented here.
std::vector<TCertificadoCartao> CertificadosDoModulo(TModulo* m)
{
    std::vector<TCertificadoCartao> lista;
    std::lock_guard<std::recursive_mutex> g(m->trava);
    for (CK_SLOT_ID leitor : LeitoresComCartao(m)) {
        CK_SESSION_HANDLE s = 0;
        std::vector<CK_OBJECT_HANDLE> objs;
        try {
            s = Sessao(m, leitor);
            try {
                objs = Procurar(m, s, CKO_CERTIFICATE);
            } catch (const EDoxDFeException&) {
                // Sessão perdida (cartão retirado e recolocado): uma nova.
                s = Sessao(m, leitor, true);
                objs = Procurar(m, s, CKO_CERTIFICATE);
            }
        } catch (const EDoxDFeException&) {
            // Leitor com cartão não reconhecido ou sem iniciar: não há
            // certificado a oferecer nele.
            continue;
        }
        for (CK_OBJECT_HANDLE o : objs) {
            TCertificadoCartao c;
            c.leitor = leitor;
            c.der = Atributo(m, s, o, CKA_VALUE);
            c.id = Atributo(m, s, o, CKA_ID);
            // Without the encoded certificate there is nothing to show or compare, so the entry is
            // dropped. A missing id does not drop it.
            if (!c.der.isEmpty()) lista.push_back(std::move(c));
        }
    }
    return lista;
}

X509* LerDER(const QByteArray& der)
{
    // d2i_X509 advances the pointer it receives, so it is given a local copy. It returns null for
    // invalid data; otherwise the caller owns the certificate and must call X509_free.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &p, static_cast<long>(der.size()));
}

// Writes the serial's bytes from the most significant one, two uppercase digits per byte: the
// bytes 0A 1B give "0A1B". This is the form in which serials are compared and used as keys in the
// PIN tables.
QString SerieX509(X509* x)
{
    const ASN1_INTEGER* serial = X509_get_serialNumber(x);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial))
            .toHex()
            .toUpper());
}

// ---------------------------------------------------------------------------
// Chave RSA cuja operação privada é feita pelo cartão.
struct TChaveCartao {
    TModulo* modulo = nullptr;
    CK_SLOT_ID leitor = 0;
    QByteArray id;
};

int IndiceChaveCartao()
{
    // The index is requested once per process, so writer and readers use the same slot. The
    // callback deletes the data when the RSA is freed, which makes the RSA its owner. It also runs
    // for RSA keys that have nothing in this slot, where deleting null does nothing.
    static const int indice = RSA_get_ex_new_index(0, nullptr, nullptr, nullptr,
        [](void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) { delete static_cast<TChaveCartao*>(ptr); });
    return indice;
}

// Assina no cartão: "from" já vem como DigestInfo (assinatura PKCS#1 v1.5)
// ou já preenchido (PSS, sem preenchimento).
int AssinarNoCartao(int flen, const unsigned char* from, unsigned char* to, RSA* rsa, int padding)
{
    auto* chave = static_cast<TChaveCartao*>(RSA_get_ex_data(rsa, IndiceChaveCartao()));
    // Any RSA not built by ChaveDoCartao has no data in this slot and is refused. As with the
    // other failures here, -1 is the value OpenSSL takes as an error.
    if (!chave || !chave->modulo || flen < 0) return -1;
    CK_MECHANISM mec{};
    // With PKCS#1 padding the card adds the padding itself; without padding it receives a block
    // already as long as the key. For SHA-256 and a 2048-bit key, the first case sends a 51-byte
    // DigestInfo (19 of prefix and 32 of hash) and gets 256 bytes back. Other paddings are refused
    // rather than signed wrongly.
    if (padding == RSA_PKCS1_PADDING)
        mec.mechanism = CKM_RSA_PKCS;
    else if (padding == RSA_NO_PADDING)
        mec.mechanism = CKM_RSA_X_509;
    else
        return -1;
    TModulo* m = chave->modulo;
    std::lock_guard<std::recursive_mutex> g(m->trava);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        // This function is called from OpenSSL's C code, which an exception must not cross, so
        // whatever Sessao or Procurar throws becomes -1.
        try {
            CK_SESSION_HANDLE s = Sessao(m, chave->leitor, tentativa > 0);
            const std::vector<CK_OBJECT_HANDLE> chaves = Procurar(m, s, CKO_PRIVATE_KEY, chave->id);
            if (chaves.empty()) return -1;
            CK_RV rv = m->f->C_SignInit(s, &mec, chaves.front());
            // Goes in as the room available in "to", the key size in bytes, and comes back as the
            // length of the signature, which is the function's result.
            CK_ULONG tam = static_cast<CK_ULONG>(RSA_size(rsa));
            if (rv == CKR_OK) rv = m->f->C_Sign(s, from, static_cast<CK_ULONG>(flen), to, &tam);
            if (rv == CKR_OK) return static_cast<int>(tam);
            if (rv != CKR_SESSION_HANDLE_INVALID) return -1;
        } catch (const std::exception&) {
            return -1;
        }
    }
    return -1;
}

const RSA_METHOD* MetodoCartao()
{
    static const RSA_METHOD* metodo = [] {
        // Starting from a copy of the default method leaves the public operations as they were,
        // and only the private one goes to the card. The method is never freed because the keys
        // that use it keep a pointer to it.
        RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        RSA_meth_set1_name(m, "Balvex - chave em cartao PKCS#11");
        RSA_meth_set_priv_enc(m, AssinarNoCartao);
        return m;
    }();
    return metodo;
}

// EVP_PKEY com a parte pública do certificado e a operação privada no cartão.
EVP_PKEY* ChaveDoCartao(X509* cert, TModulo* m, CK_SLOT_ID leitor, const QByteArray& id)
{
    // Reference counting: X509_get_pubkey and EVP_PKEY_get1_RSA each give a reference of their
    // own, so the first key can be freed at once while rsa stays valid. The certificate still
    // belongs to the caller. A key that is not RSA gives null.
    EVP_PKEY* publica = X509_get_pubkey(cert);
    RSA* rsa = publica ? EVP_PKEY_get1_RSA(publica) : nullptr;
    EVP_PKEY_free(publica);
    if (!rsa) return nullptr;
    RSA_set_method(rsa, MetodoCartao());
    RSA_set_ex_data(rsa, IndiceChaveCartao(), new TChaveCartao{m, leitor, id});
    EVP_PKEY* chave = EVP_PKEY_new();
    // On success the new EVP_PKEY becomes the owner of rsa, so it is not freed here. On failure
    // rsa is still ours, and freeing it also deletes the TChaveCartao attached above.
    if (!chave || EVP_PKEY_assign_RSA(chave, rsa) != 1) {
        RSA_free(rsa);
        EVP_PKEY_free(chave);
        return nullptr;
    }
    return chave;
}

} // namespace

// ---------------------------------------------------------------------------

TDFePKCS11::TDFePKCS11(TDFeSSL* aDFeSSL)
    : TDFeOpenSSL(aDFeSSL)
{
}

// Has to run here: by the time the base destructor executes, this class's override is no longer
// reachable, and the PIN would stay presented to the card.
TDFePKCS11::~TDFePKCS11() { TDFePKCS11::DescarregarCertificado(); }

void TDFePKCS11::SetCaminhoModulo(const QString& caminho)
{
    std::lock_guard<std::mutex> g(TravaGlobal());
    // Takes effect at the next AbrirModulo. Modules already loaded remain, and a certificate
    // already loaded keeps using the module it came from.
    CaminhoConfigurado() = caminho;
}

QString TDFePKCS11::CaminhoModulo()
{
    std::lock_guard<std::mutex> g(TravaGlobal());
    return CaminhoConfigurado();
}

QStringList TDFePKCS11::CaminhosPadrao()
{
    // The order is the priority: AbrirModulo takes the first file that exists.
    return {QStringLiteral("/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/pkcs11/p11-kit-client.so"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/pkcs11/opensc-pkcs11.so"),
        QStringLiteral("/usr/lib/opensc-pkcs11.so")};
}

void TDFePKCS11::SetSelecionador(TSelecionador selecionador)
{
    std::lock_guard<std::mutex> g(TravaGlobal());
    Selecionador() = std::move(selecionador);
}

// Keeps hexadecimal digits in uppercase and drops separators: "0a:1b 2c" becomes "0A1B2C". Leading
// zeros stay, because SerieX509 writes two digits for every byte and the comparison is textual.
QString TDFePKCS11::NormalizarNumeroSerie(const QString& serie)
{
    QString r;
    for (const QChar c : serie)
        if (c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))) r += c.toUpper();
    return r;
}

bool TDFePKCS11::PINApresentado(const QString& serie)
{
    std::lock_guard<std::mutex> g(TravaGlobal());
    return SeriesComPIN().count(NormalizarNumeroSerie(serie)) > 0;
}

QByteArray TDFePKCS11::GetCertPFXData()
{
    // A chave não sai do cartão: o transporte usa ChavePrivada().
    CarregarCertificadoSeNecessario();
    // Empty even when the certificate loaded correctly, so a caller must not read it as a failure.
    return {};
}

QString TDFePKCS11::Versao()
{
    TModulo* m = AbrirModulo();
    CK_INFO info{};
    if (m->f->C_GetInfo(&info) != CKR_OK) return m->caminho;
    // The length is given explicitly because the field has no terminating zero, and trimmed
    // removes its blank padding.
    const QString desc = QString::fromUtf8(reinterpret_cast<const char*>(info.libraryDescription), 32).trimmed();
    return QStringLiteral("%1 %2.%3 (PKCS#11 %4.%5)")
        .arg(desc)
        .arg(info.libraryVersion.major)
        .arg(info.libraryVersion.minor)
        .arg(info.cryptokiVersion.major)
        .arg(info.cryptokiVersion.minor);
}

void TDFePKCS11::LerCertificadosStore()
{
    // Cleared before the module is opened, so a failure leaves an empty list and not the
    // certificates of an earlier reading.
    m_ListaCertificados.Clear();
    TModulo* m = AbrirModulo();
    for (const TCertificadoCartao& c : CertificadosDoModulo(m)) {
        // Um certificado de cada vez pelo leitor de dados comum.
        TDFeOpenSSL leitor(FpDFeSSL);
        // Tested before New(), so an unreadable certificate does not leave a blank entry in the
        // list.
        if (!leitor.CarregarCertificadoPublico(QString::fromLatin1(c.der.toBase64()))) continue;
        TDadosCertificado* d = m_ListaCertificados.New();
        const TDadosCertificado& lido = leitor.DadosCertificado();
        d->SetNumeroSerie(lido.NumeroSerie());
        d->SetThumbPrint(lido.ThumbPrint());
        d->SetSubjectName(lido.SubjectName());
        // Set only if still empty after SetSubjectName, so a value already present is kept.
        if (d->CNPJ().isEmpty()) d->SetCNPJ(lido.CNPJ());
        d->SetDataVenc(lido.DataVenc());
        d->SetDataInicioValidade(lido.DataInicioValidade());
        d->SetIssuerName(lido.IssuerName());
        d->SetDERBase64(lido.DERBase64());
        // Listados do repositório: o tipo só é definido ao carregar.
        d->SetTipo(TDFeTipoCertificado::tcDesconhecido);
    }
}

QString TDFePKCS11::SelecionarCertificado()
{
    DescarregarCertificado();
    TSelecionador selecionar;
    {
        std::lock_guard<std::mutex> g(TravaGlobal());
        // The selector is copied under the lock and called without it. It may take long or call
        // back into this class, and LerCertificadosStore also needs TravaGlobal, which is not
        // recursive.
        selecionar = Selecionador();
    }
    if (!selecionar)
        throw EDoxDFeException(QStringLiteral(
            "A escolha do certificado não está disponível aqui. Escolha o certificado nas configurações do programa."));
    LerCertificadosStore();
    const int escolhido = selecionar(m_ListaCertificados);
    QString serie;
    // An index outside the list, such as -1, means no choice: with three certificates 0 to 2 are
    // accepted. In that case nothing is loaded and the result is an empty string.
    if (escolhido >= 0 && escolhido < m_ListaCertificados.Count())
        serie = m_ListaCertificados.Items(escolhido)->NumeroSerie();
    DescarregarCertificado();
    if (!serie.isEmpty()) {
        FpDFeSSL->SetNumeroSerie(serie);
        CarregarCertificado();
    }
    return serie;
}

void TDFePKCS11::CarregarCertificadoDeNumeroSerie()
{
    if (!IniciarOpenSSL()) throw EDoxDFeException(QStringLiteral("Erro ao carregar bibliotecas do OpenSSL"));
    const QString procurado = NormalizarNumeroSerie(FpDFeSSL->NumeroSerie());
    TModulo* m = AbrirModulo();

    X509* cert = nullptr;
    TCertificadoCartao achado;
    for (const TCertificadoCartao& c : CertificadosDoModulo(m)) {
        X509* x = LerDER(c.der);
        if (!x) continue;
        // Both sides are uppercase hexadecimal without separators. The first match wins, and from
        // here on cert must be released on each exit until it is handed to m_certificado.
        if (SerieX509(x) == procurado) {
            cert = x;
            achado = c;
            break;
        }
        X509_free(x);
    }
    // A certificate that could not be parsed leaves entries in this thread's OpenSSL error queue,
    // where a later operation could take them for its own failure.
    ERR_clear_error();
    if (!cert)
        throw EDoxDFeException(QStringLiteral("Certificado Série: \"%1\", não encontrado!").arg(FpDFeSSL->NumeroSerie())
            + CRLF + QStringLiteral("Confira se o cartão ou token está conectado."));

    // PIN: uma vez por processo e por certificado.
    {
        // Held from the check to the end of the login, so two threads loading the same certificate
        // do not both present the PIN.
        std::lock_guard<std::recursive_mutex> g(m->trava);
        const bool jaApresentado = PINApresentado(procurado);
        if (!jaApresentado) {
            QByteArray pin = FpDFeSSL->Senha().toUtf8();
            // A cópia em claro do PIN é apagada ao sair do bloco.
            struct TApagaPIN {
                QByteArray& p;
                ~TApagaPIN() { p.fill('\0'); }
            } apaga{pin};
            if (pin.isEmpty()) {
                X509_free(cert);
                throw EDoxDFeException(
                    QStringLiteral("Informe o PIN do cartão ou token nas configurações do certificado (campo senha)."));
            }
            const QByteArray resumo = ResumoPIN(procurado, pin);
            {
                std::lock_guard<std::mutex> gg(TravaGlobal());
                auto it = PINRecusado().find(procurado);
                // Compares with the last refused PIN for this serial. A different PIN has another
                // digest and goes to the card, while a repeat stops here without using up one of
                // the card's attempts.
                if (it != PINRecusado().end() && it->second == resumo) {
                    X509_free(cert);
                    throw EDoxDFeException(QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi "
                                                          "apresentado.")
                        + CRLF
                        + QStringLiteral("O mesmo PIN não é apresentado de novo, para não bloquear o cartão. "
                                         "Corrija o PIN nas configurações do certificado."));
                }
            }
            CK_SESSION_HANDLE s = Sessao(m, achado.leitor);
            CK_RV rv = m->f->C_Login(s, CKU_USER, reinterpret_cast<const CK_BYTE*>(pin.constData()),
                static_cast<CK_ULONG>(pin.size()));
            // Repeats only when the session handle was no longer valid, in which case the PIN was
            // not checked. A wrong PIN has another code and is therefore presented once.
            if (rv == CKR_SESSION_HANDLE_INVALID) {
                s = Sessao(m, achado.leitor, true);
                rv = m->f->C_Login(s, CKU_USER, reinterpret_cast<const CK_BYTE*>(pin.constData()),
                    static_cast<CK_ULONG>(pin.size()));
            }
            // Login is valid for all of the process's sessions on the card, so "already logged in"
            // means another session did it and counts as success.
            if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN) {
                X509_free(cert);
                // Only a wrong PIN is remembered. After a removed card or another failure the same
                // PIN can be tried again.
                if (rv == CKR_PIN_INCORRECT) {
                    std::lock_guard<std::mutex> gg(TravaGlobal());
                    PINRecusado()[procurado] = resumo;
                }
                throw EDoxDFeException(MensagemPKCS11(QStringLiteral("C_Login"), rv));
            }
            std::lock_guard<std::mutex> gg(TravaGlobal());
            PINRecusado().erase(procurado);
            SeriesComPIN().insert(procurado);
        }

        CK_SESSION_HANDLE s = Sessao(m, achado.leitor);
        // Done after the login because cards normally hide private keys until the PIN is
        // presented; searching earlier would report a missing key. The search uses the
        // certificate's own CKA_ID.
        if (Procurar(m, s, CKO_PRIVATE_KEY, achado.id).empty()) {
            X509_free(cert);
            throw EDoxDFeExceptionNoPrivateKey(
                QStringLiteral("Certificado sem chave privada no cartão ou token (série %1)").arg(procurado));
        }
    }

    EVP_PKEY* chave = ChaveDoCartao(cert, m, achado.leitor, achado.id);
    ERR_clear_error();
    if (!chave) {
        X509_free(cert);
        throw EDoxDFeException(QStringLiteral("A chave do certificado do cartão não é RSA e não pode ser usada."));
    }
    // Calls the base version on purpose: if this object already held the same certificate, this
    // class's override would log out the PIN that was just presented. It comes before the
    // assignments so that it releases the old pair and not the new one.
    TDFeOpenSSL::DescarregarCertificado();
    m_certificado = cert;
    m_chavePrivada = chave;
    LerInfoX509();
    // Set last, so that A3 remains whatever LerInfoX509 records.
    m_DadosCertificado.SetTipo(TDFeTipoCertificado::tcA3);
}

void TDFePKCS11::DescarregarCertificado()
{
    // O PIN sai do cartão junto com o certificado.
    if (m_certificado) {
        const QString serie = SerieX509(m_certificado);
        bool tinhaPIN = false;
        {
            std::lock_guard<std::mutex> g(TravaGlobal());
            // The erase tells whether the PIN was marked as presented, so the logout happens once
            // even if several objects held the certificate; the next load must present the PIN
            // again. The inner block releases TravaGlobal before trava is taken, which respects
            // the lock order.
            tinhaPIN = SeriesComPIN().erase(serie) > 0;
        }
        if (tinhaPIN && m_chavePrivada) {
            // get0 gives a borrowed pointer that must not be freed. A key without card data leaves
            // chave null, and the logout is skipped.
            const RSA* rsa = EVP_PKEY_get0_RSA(m_chavePrivada);
            auto* chave = rsa ? static_cast<TChaveCartao*>(RSA_get_ex_data(rsa, IndiceChaveCartao())) : nullptr;
            if (chave && chave->modulo) {
                std::lock_guard<std::recursive_mutex> g(chave->modulo->trava);
                auto it = chave->modulo->sessoes.find(chave->leitor);
                if (it != chave->modulo->sessoes.end()) chave->modulo->f->C_Logout(it->second);
            }
        }
    }
    // Comes last because it releases the key, and with it the TChaveCartao needed above to find
    // the session.
    TDFeOpenSSL::DescarregarCertificado();
}

void RegistrarRepositorioPKCS11()
{
#ifndef _WIN32
    // Outside Windows both Windows store identifiers lead to this class, so settings that ask for
    // either one use the card through PKCS#11. On Windows the function registers nothing.
    auto fabrica = [](TDFeSSL* s) -> std::unique_ptr<TDFeSSLCryptClass> { return std::make_unique<TDFePKCS11>(s); };
    TDFeSSL::RegistrarCryptLib(TSSLCryptLib::cryWinCrypt, fabrica);
    TDFeSSL::RegistrarCryptLib(TSSLCryptLib::cryCNGCrypt, fabrica);
#endif
}
