#include "fiscal/engine/DoxDFeHttpOpenSSL.h"

#include "fiscal/engine/DoxDFeOpenSSL.h"
#include "platform/ArquivoPrivado.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <list>
#include <mutex>
#include <memory>
#include <unordered_map>
#include <cstdio>
#include <chrono>
#include <vector>

namespace {

void IniciaCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::atomic<quint64> g_acLidas{0};

// Os certificados (DER) de um arquivo, sem os ler: PEM (um ou vários) ou DER.
std::vector<QByteArray> DERsDoArquivo(const QString& caminho)
{
    std::vector<QByteArray> lista;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return lista;
    const QByteArray dados = f.readAll();
    if (dados.contains("-----BEGIN")) {
        BIO* bio = BIO_new_mem_buf(dados.constData(), static_cast<int>(dados.size()));
        char* nome = nullptr;
        unsigned char* der = nullptr;
        long tam = 0;
        while (bio && PEM_bytes_read_bio(&der, &tam, &nome, PEM_STRING_X509, bio, nullptr, nullptr) == 1) {
            lista.emplace_back(reinterpret_cast<const char*>(der), static_cast<qsizetype>(tam));
            OPENSSL_free(der);
            OPENSSL_free(nome);
            der = nullptr;
            nome = nullptr;
        }
        BIO_free(bio);
    } else if (!dados.isEmpty()) {
        lista.push_back(dados);
    }
    ERR_clear_error();
    return lista;
}

// Os certificados de um arquivo ou de todos os arquivos de uma pasta.
std::vector<QByteArray> DERsDoArquivoOuPasta(const QString& caminho)
{
    std::vector<QByteArray> lista;
    if (caminho.isEmpty()) return lista;
    const QFileInfo info(caminho);
    if (info.isDir()) {
        const QFileInfoList arquivos = QDir(caminho).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& a : arquivos) {
            std::vector<QByteArray> l = DERsDoArquivo(a.absoluteFilePath());
            std::move(l.begin(), l.end(), std::back_inserter(lista));
        }
    } else if (info.isFile()) {
        lista = DERsDoArquivo(caminho);
    }
    return lista;
}

// O titular de um certificado (DER), achado sem ler o resto dele:
// Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL,
// serialNumber, signature, issuer, validity, subject, ... }, ... }.
X509_NAME* TitularDoDER(const QByteArray& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    const unsigned char* const fim = p + der.size();
    const unsigned char* conteudo = nullptr;
    long tam = 0;
    int tag = 0, classe = 0;
    // O cabeçalho do elemento em p (só DER: comprimento definido, dentro do que resta).
    const auto cabecalho = [&] {
        if (p >= fim) return false;
        conteudo = p;
        const int r = ASN1_get_object(&conteudo, &tam, &tag, &classe, static_cast<long>(fim - p));
        return !(r & 0x80) && r != 0x21;
    };
    const auto sequencia = [&] { return cabecalho() && classe == V_ASN1_UNIVERSAL && tag == V_ASN1_SEQUENCE; };
    if (!sequencia()) return nullptr; // Certificate
    p = conteudo;
    if (!sequencia()) return nullptr; // tbsCertificate
    p = conteudo;
    if (!cabecalho()) return nullptr;
    if (classe == V_ASN1_CONTEXT_SPECIFIC && tag == 0) { // version
        p = conteudo + tam;
        if (!cabecalho()) return nullptr;
    }
    for (int pulado = 0; pulado < 4; ++pulado) { // serialNumber, signature, issuer, validity
        if (pulado > 0 && !cabecalho()) return nullptr;
        p = conteudo + tam;
    }
    const unsigned char* q = p;
    X509_NAME* titular = p < fim ? d2i_X509_NAME(nullptr, &q, static_cast<long>(fim - p)) : nullptr;
    ERR_clear_error();
    return titular;
}

// AC confiáveis guardadas como vieram (DER), com o titular de cada uma: ler
// um certificado inteiro no OpenSSL 3 (a chave pública, sobretudo) custa
// caro, e de centenas de AC uma cadeia usa uma ou duas. Cada uma é lida
// inteira só quando uma conferência pede o seu titular, e fica lida enquanto
// a lista viver (a da ICP-Brasil, até o fim do processo).
class TACsGuardadas {
public:
    explicit TACsGuardadas(std::vector<QByteArray> ders)
    {
        for (QByteArray& der : ders) {
            X509_NAME* titular = TitularDoDER(der);
            if (!titular) continue;
            int ok = 0;
            const unsigned long resumo = X509_NAME_hash_ex(titular, nullptr, nullptr, &ok);
            if (!ok) {
                X509_NAME_free(titular);
                continue;
            }
            m_porResumo.emplace(resumo, m_itens.size());
            m_itens.push_back({std::move(der), titular});
        }
        ERR_clear_error();
    }
    ~TACsGuardadas()
    {
        for (TItem& i : m_itens) {
            X509_NAME_free(i.titular);
            X509_free(i.lido);
        }
    }
    TACsGuardadas(const TACsGuardadas&) = delete;
    TACsGuardadas& operator=(const TACsGuardadas&) = delete;

    size_t Quantidade() const { return m_itens.size(); }

    // Acrescenta à loja as AC deste titular (lidas na primeira vez); devolve
    // a primeira delas (a referência é da loja e desta lista) ou nulo.
    X509* PoeNaLoja(X509_STORE* loja, const X509_NAME* titular) const
    {
        // Chamada no meio da conferência de uma cadeia (o aperto de mão TLS):
        // some da fila de erros só o que esta busca pôs lá.
        ERR_set_mark();
        int ok = 0;
        const unsigned long resumo = X509_NAME_hash_ex(titular, nullptr, nullptr, &ok);
        X509* primeira = nullptr;
        if (ok) {
            std::lock_guard<std::mutex> g(m_trava);
            const auto [de, ate] = m_porResumo.equal_range(resumo);
            for (auto it = de; it != ate; ++it) {
                TItem& item = m_itens[it->second];
                if (X509_NAME_cmp(item.titular, titular) != 0) continue;
                if (!item.lido && !item.tentado) {
                    item.tentado = true;
                    const unsigned char* p = reinterpret_cast<const unsigned char*>(item.der.constData());
                    item.lido = d2i_X509(nullptr, &p, static_cast<long>(item.der.size()));
                    if (item.lido) ++g_acLidas;
                }
                if (!item.lido || X509_STORE_add_cert(loja, item.lido) != 1) continue;
                if (!primeira) primeira = item.lido;
            }
        }
        ERR_pop_to_mark(); // certificados repetidos não são erro
        return primeira;
    }

private:
    struct TItem {
        QByteArray der;
        X509_NAME* titular = nullptr;
        X509* lido = nullptr;
        bool tentado = false; // lido uma vez: um DER que não se lê não é tentado de novo
    };
    mutable std::vector<TItem> m_itens;
    std::unordered_multimap<unsigned long, size_t> m_porResumo;
    mutable std::mutex m_trava;
};

using TFonteAC = std::shared_ptr<const TACsGuardadas>;

// AC da ICP-Brasil, guardadas uma vez por processo e mantidas até o fim.
const TFonteAC& ACsICPBrasil()
{
    static const TFonteAC acs = std::make_shared<const TACsGuardadas>(DERsDoArquivoOuPasta(TDFeHttpOpenSSL::PastaCAICPBrasil()));
    return acs;
}

// As fontes de AC de uma loja. Quando a conferência de uma cadeia pede um
// titular que a loja ainda não tem, a busca acrescenta as AC daquele titular
// de todas as fontes (como quando a loja recebia todas de uma vez, a
// conferência escolhe entre elas).
struct TFontesAC {
    std::vector<TFonteAC> fontes;
};

int BuscaPorTitular(X509_LOOKUP* busca, X509_LOOKUP_TYPE tipo, const X509_NAME* titular, X509_OBJECT* achada)
{
    if (tipo != X509_LU_X509 || !titular) return 0;
    const auto* fontes = static_cast<const TFontesAC*>(X509_LOOKUP_get_method_data(busca));
    X509_STORE* loja = X509_LOOKUP_get_store(busca);
    if (!fontes || !loja) return 0;
    X509* primeira = nullptr;
    for (const TFonteAC& f : fontes->fontes)
        if (X509* x = f->PoeNaLoja(loja, titular); x && !primeira) primeira = x;
    if (!primeira || X509_OBJECT_set1_X509(achada, primeira) != 1) return 0;
    // Como na busca por pasta do OpenSSL, o objeto devolvido é emprestado
    // (quem pediu toma a sua referência): ficam a da loja e a da lista.
    X509_free(primeira);
    return 1;
}

void LiberaFontes(X509_LOOKUP* busca) { delete static_cast<TFontesAC*>(X509_LOOKUP_get_method_data(busca)); }

// Põe as fontes na loja, antes de qualquer outra busca dela; a loja fica dona
// delas. false sem memória.
bool AcrescentaFontes(X509_STORE* loja, std::vector<TFonteAC> fontes)
{
    static X509_LOOKUP_METHOD* const metodo = [] {
        X509_LOOKUP_METHOD* m = X509_LOOKUP_meth_new("AC guardadas, lidas pelo titular");
        if (m) {
            X509_LOOKUP_meth_set_get_by_subject(m, BuscaPorTitular);
            X509_LOOKUP_meth_set_free(m, LiberaFontes);
        }
        return m;
    }();
    X509_LOOKUP* busca = metodo ? X509_STORE_add_lookup(loja, metodo) : nullptr;
    if (!busca) return false;
    auto* dados = new TFontesAC{std::move(fontes)};
    if (X509_LOOKUP_set_method_data(busca, dados) != 1) {
        delete dados;
        return false;
    }
    return true;
}

// Marca de um arquivo ou pasta para saber se mudou: tamanho, datas e nó.
// Numa pasta vale a marca de cada arquivo dela. Com guardar (a pasta de AC do
// sistema), a marca dos arquivos é refeita quando a própria pasta muda e, fora
// isso, no máximo a cada ValidadeMarcaPasta.
QByteArray MarcaDoCaminho(const QByteArray& caminho, bool guardar = false)
{
    QByteArray marca = caminho;
    struct stat st {};
    if (caminho.isEmpty() || ::stat(caminho.constData(), &st) != 0) return marca + "|ausente";
    const auto numeros = [](const struct stat& s) {
        return QByteArray("|") + QByteArray::number(static_cast<qulonglong>(s.st_dev)) + ':'
            + QByteArray::number(static_cast<qulonglong>(s.st_ino)) + ':'
            + QByteArray::number(static_cast<qlonglong>(s.st_size)) + ':'
            + QByteArray::number(static_cast<qlonglong>(s.st_mtim.tv_sec)) + '.'
            + QByteArray::number(static_cast<qlonglong>(s.st_mtim.tv_nsec)) + ':'
            + QByteArray::number(static_cast<qlonglong>(s.st_ctim.tv_sec)) + '.'
            + QByteArray::number(static_cast<qlonglong>(s.st_ctim.tv_nsec));
    };
    marca += numeros(st);
    if (S_ISDIR(st.st_mode)) {
        // A pasta do sistema tem centenas de arquivos, conferidos a cada
        // conexão: a marca de cada um é refeita quando a própria pasta muda
        // (arquivo posto, tirado ou renomeado, como a atualização das AC do
        // sistema faz) e, fora isso, no máximo a cada ValidadeMarcaPasta; no
        // meio, vale a última.
        using Relogio = std::chrono::steady_clock;
        static constexpr auto ValidadeMarcaPasta = std::chrono::seconds(30);
        struct TMarcaPasta {
            QByteArray pasta, marca;
            Relogio::time_point lida;
        };
        static std::mutex trava;
        static std::list<TMarcaPasta> guardadas;
        const auto agora = Relogio::now();
        if (guardar) {
            std::lock_guard<std::mutex> g(trava);
            for (const TMarcaPasta& m : guardadas)
                if (m.pasta == marca && agora - m.lida < ValidadeMarcaPasta) return m.marca;
        }
        const QByteArray daPasta = marca;
        // Direto do sistema, sem montar a lista de arquivos do Qt. Entram os
        // arquivos não ocultos, os apontados por ligação também, em ordem de
        // nome (um ilegível que muda também muda a marca).
        std::vector<QByteArray> nomes;
        if (DIR* pasta = ::opendir(caminho.constData())) {
            while (const dirent* e = ::readdir(pasta))
                if (e->d_name[0] != '.') nomes.emplace_back(e->d_name);
            ::closedir(pasta);
        }
        std::sort(nomes.begin(), nomes.end());
        const QByteArray base = caminho.endsWith('/') ? caminho : caminho + '/';
        for (const QByteArray& nome : nomes) {
            const QByteArray arquivo = base + nome;
            struct stat sa {};
            if (::stat(arquivo.constData(), &sa) != 0 || !S_ISREG(sa.st_mode)) continue;
            marca += '\n' + arquivo + numeros(sa);
        }
        if (!guardar) return marca;
        // Guardada e comparada a cada conexão: só o resumo da marca dos arquivos.
        marca = daPasta + "|arquivos:" + QCryptographicHash::hash(marca, QCryptographicHash::Sha256).toHex();
        std::lock_guard<std::mutex> g(trava);
        guardadas.remove_if([&daPasta, &caminho](const TMarcaPasta& m) {
            return m.pasta == daPasta || m.pasta.startsWith(caminho + '|');
        });
        guardadas.push_front({daPasta, marca, agora});
        while (guardadas.size() > 8) guardadas.pop_back();
    }
    return marca;
}

// Lista de AC confiáveis pronta para as conexões: as do sistema (o arquivo e
// a pasta que o libcurl usaria), as da ICP-Brasil e as extras. Montada uma
// vez para cada combinação (e de novo quando um desses arquivos muda) e
// nunca mais alterada depois de pronta; cada conexão recebe uma referência.
struct TListaAC {
    QByteArray chave;
    X509_STORE* loja = nullptr;  // nulo: as AC do sistema não puderam ser lidas
    QString erro;
};

class TCacheListasAC {
public:
    static TCacheListasAC& Instancia()
    {
        static TCacheListasAC cache;
        return cache;
    }

    // Lista para as AC extras dadas; devolve a loja com uma referência a mais
    // (o chamador libera com X509_STORE_free) ou nulo com o erro em *erro.
    X509_STORE* Obter(const QString& arquivoCA, QByteArray* chaveUsada, QString* erro)
    {
        const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
        const QByteArray arquivoSistema = v && v->cainfo ? QByteArray(v->cainfo) : QByteArray();
        const QByteArray pastaSistema = v && v->capath ? QByteArray(v->capath) : QByteArray();
        const QByteArray extras = QFile::encodeName(arquivoCA);
        // A pasta da ICP-Brasil é lida uma vez por processo: vale só o caminho.
        const QByteArray chave = "sistema:" + MarcaDoCaminho(arquivoSistema) + "\npasta:" + MarcaDoCaminho(pastaSistema, true)
            + "\nicp:" + QFile::encodeName(TDFeHttpOpenSSL::PastaCAICPBrasil())
            + "\nextras:" + (extras.isEmpty() ? QByteArray() : MarcaDoCaminho(extras));
        if (chaveUsada) *chaveUsada = chave;

        std::lock_guard<std::mutex> g(m_trava);
        for (auto it = m_listas.begin(); it != m_listas.end(); ++it) {
            if (it->chave != chave) continue;
            TListaAC lista = *it;
            m_listas.erase(it);
            m_listas.push_front(lista); // a mais usada fica na frente
            return Entrega(m_listas.front(), erro);
        }
        TListaAC nova;
        nova.chave = chave;
        nova.loja = Montar(arquivoSistema, pastaSistema, arquivoCA, &nova.erro);
        m_listas.push_front(nova);
        while (m_listas.size() > MaximoListas) {
            if (m_listas.back().loja) X509_STORE_free(m_listas.back().loja);
            m_listas.pop_back();
        }
        return Entrega(m_listas.front(), erro);
    }

private:
    static constexpr size_t MaximoListas = 8;

    ~TCacheListasAC()
    {
        for (TListaAC& l : m_listas)
            if (l.loja) X509_STORE_free(l.loja);
    }

    static X509_STORE* Entrega(const TListaAC& lista, QString* erro)
    {
        if (!lista.loja) {
            if (erro) *erro = lista.erro;
            return nullptr;
        }
        X509_STORE_up_ref(lista.loja);
        return lista.loja;
    }

    // Monta a lista como o libcurl montaria a sua (arquivo e pasta do
    // sistema, com as mesmas opções de verificação) e acrescenta a
    // ICP-Brasil e as extras.
    static X509_STORE* Montar(const QByteArray& arquivoSistema, const QByteArray& pastaSistema,
        const QString& arquivoCA, QString* erro)
    {
        X509_STORE* loja = X509_STORE_new();
        if (!loja) {
            *erro = QStringLiteral("Falha ao criar a lista de AC confiáveis");
            return nullptr;
        }
        // O arquivo do sistema, a ICP-Brasil e as extras são lidos pelo
        // titular que a cadeia pede; a pasta do sistema, pela busca por
        // pasta do OpenSSL, depois delas (como fazia a leitura das duas).
        std::vector<TFonteAC> fontes;
        bool lidas = true;
        if (!arquivoSistema.isEmpty()) {
            auto sistema = std::make_shared<const TACsGuardadas>(DERsDoArquivo(QFile::decodeName(arquivoSistema)));
            lidas = sistema->Quantidade() > 0;
            fontes.push_back(std::move(sistema));
        }
        fontes.push_back(ACsICPBrasil());
        fontes.push_back(std::make_shared<const TACsGuardadas>(DERsDoArquivoOuPasta(arquivoCA)));
        lidas = lidas && AcrescentaFontes(loja, std::move(fontes));
        if (lidas && !pastaSistema.isEmpty()) {
            X509_LOOKUP* pasta = X509_STORE_add_lookup(loja, X509_LOOKUP_hash_dir());
            lidas = pasta && X509_LOOKUP_add_dir(pasta, pastaSistema.constData(), X509_FILETYPE_PEM) == 1;
        }
        if (!lidas) {
            *erro = QStringLiteral("Falha ao ler as AC do sistema: %1 %2")
                        .arg(QString::fromLocal8Bit(arquivoSistema), QString::fromLocal8Bit(pastaSistema));
            X509_STORE_free(loja);
            ERR_clear_error();
            return nullptr;
        }
        X509_STORE_set_flags(loja, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        ERR_clear_error();
        return loja;
    }

    std::mutex m_trava;
    std::list<TListaAC> m_listas;
};

// Certificado do cliente já lido do PFX: o certificado, a chave e as AC que
// vieram junto. Fica só na memória do processo.
struct TIdentidadeTLS {
    X509* certificado = nullptr;
    EVP_PKEY* chave = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    bool cartao = false; // a chave assina no cartão ou token
    ~TIdentidadeTLS()
    {
        X509_free(certificado);
        EVP_PKEY_free(chave);
        sk_X509_pop_free(cadeia, X509_free);
    }
};

// PFX lidos, um por (conteúdo, senha), para não decifrar o arquivo a cada
// conexão. A chave de busca é um resumo: nem o PFX nem a senha ficam aqui.
class TCacheIdentidades {
public:
    static TCacheIdentidades& Instancia()
    {
        static TCacheIdentidades cache;
        return cache;
    }

    static QByteArray Resumo(const QByteArray& pfx, const QByteArray& senha)
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(QByteArray::number(pfx.size()) + ':');
        h.addData(pfx);
        h.addData(senha);
        return h.result();
    }

    // nulo quando o PFX não abre (arquivo inválido ou senha errada).
    std::shared_ptr<const TIdentidadeTLS> Obter(const QByteArray& resumo, const QByteArray& pfx, const QByteArray& senha)
    {
        std::lock_guard<std::mutex> g(m_trava);
        for (auto it = m_itens.begin(); it != m_itens.end(); ++it) {
            if (it->first != resumo) continue;
            m_itens.splice(m_itens.begin(), m_itens, it);
            return m_itens.front().second;
        }
        auto identidade = Ler(pfx, senha);
        if (!identidade) return nullptr;
        m_itens.emplace_front(resumo, identidade);
        while (m_itens.size() > MaximoItens) m_itens.pop_back();
        return identidade;
    }

private:
    static constexpr size_t MaximoItens = 4;

    // O PFX decifrado é o mesmo da assinatura (TDFeOpenSSL::IdentidadePFX):
    // o documento assinado e enviado logo a seguir decifra o arquivo uma vez.
    static std::shared_ptr<const TIdentidadeTLS> Ler(const QByteArray& pfx, const QByteArray& senha)
    {
        const std::shared_ptr<const TIdentidadePFX> lido = TDFeOpenSSL::IdentidadePFX(pfx, senha);
        ERR_clear_error();
        if (!lido || !lido->Certificado || !lido->Chave) return nullptr;
        auto id = std::make_shared<TIdentidadeTLS>();
        X509_up_ref(lido->Certificado);
        id->certificado = lido->Certificado;
        EVP_PKEY_up_ref(lido->Chave);
        id->chave = lido->Chave;
        id->cadeia = lido->Cadeia ? X509_chain_up_ref(lido->Cadeia) : nullptr;
        return id;
    }

    std::mutex m_trava;
    std::list<std::pair<QByteArray, std::shared_ptr<const TIdentidadeTLS>>> m_itens;
};

// Dados da chamada de configuração do contexto TLS: a lista de AC e o
// certificado do cliente da chamada.
struct TConfiancaTLS {
    X509_STORE* loja = nullptr;
    std::shared_ptr<const TIdentidadeTLS> identidade; // nulo = sem certificado do cliente
    ~TConfiancaTLS()
    {
        if (loja) X509_STORE_free(loja);
    }
};

// Sessões TLS guardadas, divididas entre todos os envios do processo: cada
// componente fiscal tem o seu libcurl (que morre com ele, a cada envio), e a
// sessão de um envio servia só a ele. Com a divisão, a conexão nova do
// próximo envio ao mesmo servidor retoma a sessão, sem de novo ler e
// conferir a cadeia do servidor nem trocar as chaves do zero. Uma divisão
// por chave de confiança (AC confiáveis e certificado do cliente): uma
// sessão feita com outras nunca é retomada. As divisões vivem até o fim do
// processo (um libcurl pode estar ligado a uma delas a qualquer momento).
class TSessoesTLS {
public:
    static TSessoesTLS& Instancia()
    {
        static TSessoesTLS* sessoes = new TSessoesTLS();
        return *sessoes;
    }

    // nulo: sem divisão (o envio faz o aperto de mão inteiro, como sempre).
    CURLSH* Divisao(const QByteArray& chaveConfianca)
    {
        std::lock_guard<std::mutex> g(m_trava);
        for (const auto& d : m_divisoes)
            if (d->chave == chaveConfianca) return d->divisao;
        if (m_divisoes.size() >= MaximoDivisoes) return nullptr;
        auto d = std::make_unique<TDivisao>();
        d->chave = chaveConfianca;
        d->divisao = curl_share_init();
        if (!d->divisao) return nullptr;
        if (curl_share_setopt(d->divisao, CURLSHOPT_LOCKFUNC, Trava) != CURLSHE_OK
            || curl_share_setopt(d->divisao, CURLSHOPT_UNLOCKFUNC, Solta) != CURLSHE_OK
            || curl_share_setopt(d->divisao, CURLSHOPT_USERDATA, d.get()) != CURLSHE_OK
            || curl_share_setopt(d->divisao, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
            curl_share_cleanup(d->divisao);
            return nullptr;
        }
        m_divisoes.push_back(std::move(d));
        return m_divisoes.back()->divisao;
    }

private:
    // Configurações de confiança diferentes num processo são poucas (trocar
    // o certificado ou as AC); passando disso, os envios seguem sem divisão.
    static constexpr size_t MaximoDivisoes = 16;

    struct TDivisao {
        QByteArray chave;
        CURLSH* divisao = nullptr;
        std::mutex travas[CURL_LOCK_DATA_LAST];
    };

    static void Trava(CURL*, curl_lock_data dado, curl_lock_access, void* usuario)
    {
        static_cast<TDivisao*>(usuario)->travas[dado].lock();
    }
    static void Solta(CURL*, curl_lock_data dado, void* usuario)
    {
        static_cast<TDivisao*>(usuario)->travas[dado].unlock();
    }

    std::mutex m_trava;
    std::vector<std::unique_ptr<TDivisao>> m_divisoes;
};

std::atomic<quint64> g_apertosInteiros{0};
std::atomic<quint64> g_apertosRetomados{0};

// O fim de cada aperto de mão conta uma vez por conexão (no TLS 1.3 o fim
// volta a ser avisado a cada bilhete de sessão recebido depois dele).
int IndiceApertoContado()
{
    static const int indice = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return indice;
}

void ContaAperto(const SSL* ssl, int onde, int)
{
    if (!(onde & SSL_CB_HANDSHAKE_DONE) || IndiceApertoContado() < 0) return;
    SSL* s = const_cast<SSL*>(ssl);
    if (SSL_get_ex_data(s, IndiceApertoContado())) return;
    SSL_set_ex_data(s, IndiceApertoContado(), s);
    if (SSL_session_reused(s)) ++g_apertosRetomados;
    else ++g_apertosInteiros;
}

// Chamado pelo libcurl para cada conexão nova: põe no contexto a lista de AC
// confiáveis pronta (uma referência, sem cópia) e o certificado do cliente
// já lido. Não mexe na verificação (que fica ligada).
CURLcode ConfiguraContexto(CURL*, void* sslctx, void* dados)
{
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* confianca = static_cast<TConfiancaTLS*>(dados);
    if (!confianca || !confianca->loja) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(ctx, confianca->loja);
    SSL_CTX_set_info_callback(ctx, ContaAperto);
    if (const TIdentidadeTLS* id = confianca->identidade.get()) {
        bool ok = SSL_CTX_use_certificate(ctx, id->certificado) == 1 && SSL_CTX_use_PrivateKey(ctx, id->chave) == 1;
        // Chave no cartão: assinatura PKCS#1 v1.5 primeiro, que todo cartão
        // faz; PSS só se o servidor não aceitar outra.
        if (ok && id->cartao)
            ok = SSL_CTX_set1_client_sigalgs_list(ctx,
                     "RSA+SHA256:RSA+SHA384:RSA+SHA512:RSA+SHA1:rsa_pss_rsae_sha256:rsa_pss_rsae_sha384:"
                     "rsa_pss_rsae_sha512")
                == 1;
        for (int i = 0; ok && id->cadeia && i < sk_X509_num(id->cadeia); ++i)
            ok = SSL_CTX_add1_chain_cert(ctx, sk_X509_value(id->cadeia, i)) == 1;
        ok = ok && SSL_CTX_check_private_key(ctx) == 1;
        ERR_clear_error();
        if (!ok) return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

// Corpo da resposta, com o teto de tamanho.
struct TCorpoResposta {
    QByteArray dados;
    bool excedeu = false;
};

size_t GravaCorpo(char* dados, size_t tam, size_t n, void* destino)
{
    auto* corpo = static_cast<TCorpoResposta*>(destino);
    const qsizetype bytes = static_cast<qsizetype>(tam * n);
    if (corpo->dados.size() + bytes > TDFeHttpOpenSSL::TamanhoMaximoResposta) {
        corpo->excedeu = true;
        return 0; // o libcurl interrompe a transferência (CURLE_WRITE_ERROR)
    }
    corpo->dados.append(dados, bytes);
    return tam * n;
}

size_t GravaCabecalho(char* dados, size_t tam, size_t n, void* destino)
{
    const QString linha = QString::fromLatin1(dados, static_cast<qsizetype>(tam * n)).trimmed();
    auto* lista = static_cast<QStringList*>(destino);
    if (linha.startsWith(QLatin1String("HTTP/")))
        lista->clear(); // nova resposta (redirecionamento): vale a última
    else if (!linha.isEmpty())
        lista->append(linha);
    return tam * n;
}

// A falha aconteceu antes de qualquer byte do pedido sair: o nome não foi
// resolvido, a conexão foi recusada ou não se completou no tempo, o aperto de
// mão TLS falhou ou ficou sem resposta (cada pedido com corpo vai numa
// conexão nova, então a falha de conexão é desta conexão). Sem nenhum byte do
// pedido escrito, o servidor não tem o que processar, seja qual for o erro: o
// tempo esgotado na conexão ou no TLS (o servidor que aceita e fica calado) é
// "não enviado", não "talvez recebido". Um redirecionamento já seguido conta
// como pedido enviado.
bool FalhaAntesDoPedido(CURLcode rc, bool requisicaoEnviada)
{
    return rc != CURLE_OK && !requisicaoEnviada;
}

int Progresso(void* abortar, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(abortar)->load() ? 1 : 0;
}

// Código interno (no padrão dos soquetes) para um erro do libcurl.
int CodigoInterno(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return TDFeHttpOpenSSL::CodigoTempoEsgotado;
    case CURLE_ABORTED_BY_CALLBACK: return TDFeHttpOpenSSL::CodigoConexaoAbortada;
    case CURLE_COULDNT_CONNECT: return TDFeHttpOpenSSL::CodigoConexaoRecusada;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return TDFeHttpOpenSSL::CodigoNomeNaoResolvido;
    default: return static_cast<int>(rc);
    }
}

QString TextoErro(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("Tempo de espera esgotado");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("Conexão foi abortada");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("Conexão com o Servidor falhou");
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("O nome do servidor não pode ser resolvido");
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("O nome do proxy não pode ser resolvido");
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("Certificado do servidor não é confiável");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("Erro relacionado ao Canal Seguro");
    case CURLE_SSL_CERTPROBLEM: return QStringLiteral("Falha ao usar o Certificado do cliente");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return QStringLiteral("A conexão com o servidor foi redefinida");
    default: return QStringLiteral("Falha na comunicação");
    }
}

// A versão do TLS pedida, no valor de CURLOPT_SSLVERSION; -1 quando a
// biblioteca não oferece o protocolo.
long VersaoCurl(TSSLType tipo)
{
    switch (tipo) {
    case TSSLType::LT_SSLv2:
    case TSSLType::LT_SSLv3:
        return -1; // o OpenSSL 3 não tem mais SSL 2 nem SSL 3
    case TSSLType::LT_TLSv1:
#ifdef OPENSSL_NO_TLS1_METHOD
        return -1;
#else
        return static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_0);
#endif
    case TSSLType::LT_TLSv1_1:
#ifdef OPENSSL_NO_TLS1_1_METHOD
        return -1;
#else
        return static_cast<long>(CURL_SSLVERSION_TLSv1_1) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1);
#endif
    case TSSLType::LT_TLSv1_2: return static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2);
    case TSSLType::LT_TLSv1_3: return static_cast<long>(CURL_SSLVERSION_TLSv1_3);
    case TSSLType::LT_all:
    case TSSLType::LT_SSHv2:
        // Método genérico, com o TLS 1.2 como piso.
        return static_cast<long>(CURL_SSLVERSION_TLSv1_2);
    }
    return static_cast<long>(CURL_SSLVERSION_TLSv1_2);
}

// Host da URL, para o cabeçalho "Host" sem o número da porta.
QByteArray HostDaUrl(const QString& url)
{
    const QUrl u(url);
    QByteArray host = u.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) host = '[' + host + ']';
    return host;
}

} // namespace

// ---------------------------------------------------------------------------

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL* aDFeSSL)
    : TDFeSSLHttpClass(aDFeSSL)
{
    IniciaCurl();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL()
{
    LimparSegredos();
    std::lock_guard<std::mutex> g(m_travaMulti);
    if (m_curl) curl_easy_cleanup(m_curl);
    if (m_multi) curl_multi_cleanup(m_multi);
    m_curl = nullptr;
    m_multi = nullptr;
}

quint64 TDFeHttpOpenSSL::ApertosDeMaoInteiros()
{
    return g_apertosInteiros.load();
}

quint64 TDFeHttpOpenSSL::ApertosDeMaoRetomados()
{
    return g_apertosRetomados.load();
}

QString TDFeHttpOpenSSL::PastaCAICPBrasil()
{
    QString pasta;
    if (QCoreApplication::instance()) {
        pasta = QCoreApplication::applicationDirPath();
    } else {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        pasta = exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QDir::currentPath();
    }
    return QDir(pasta).filePath(QStringLiteral("icp-brasil-ca"));
}

int TDFeHttpOpenSSL::QuantidadeCAICPBrasil() { return static_cast<int>(ACsICPBrasil()->Quantidade()); }

quint64 TDFeHttpOpenSSL::CertificadosACLidos() { return g_acLidas.load(); }

void TDFeHttpOpenSSL::LimparSegredos()
{
    m_config.SenhaPFX.fill('\0');
    m_config.SenhaPFX.clear();
    m_config.ProxySenha.fill('\0');
    m_config.ProxySenha.clear();
    m_config.PFX.clear();
    LiberarIdentidadeCartao();
}

void TDFeHttpOpenSSL::LiberarIdentidadeCartao()
{
    X509_free(m_config.CertificadoCartao);
    EVP_PKEY_free(m_config.ChaveCartao);
    m_config.CertificadoCartao = nullptr;
    m_config.ChaveCartao = nullptr;
}

QString TDFeHttpOpenSSL::DescricaoUltimoErro() { return m_erroSocket.isEmpty() ? LastErrorDesc : m_erroSocket; }

void TDFeHttpOpenSSL::Abortar()
{
    m_abortar = true;
    std::lock_guard<std::mutex> g(m_travaMulti);
    if (m_multi) curl_multi_wakeup(m_multi);
}

void TDFeHttpOpenSSL::Falhar(const QString& mensagem)
{
    LimparSegredos();
    LastErrorDesc = mensagem;
    throw EDoxDFeException(mensagem);
}

void TDFeHttpOpenSSL::FalharSemEnvio()
{
    LimparSegredos();
    LastErrorDesc = QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3\r\n%4")
                        .arg(InternalErrorCode)
                        .arg(HTTPResultCode)
                        .arg(URL, DescricaoUltimoErro());
    throw EDoxDFeExceptionNaoEnviado(LastErrorDesc, InternalErrorCode);
}

void TDFeHttpOpenSSL::FalharComunicacao()
{
    LimparSegredos();
    LastErrorDesc = QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3\r\n%4")
                        .arg(InternalErrorCode)
                        .arg(HTTPResultCode)
                        .arg(URL, DescricaoUltimoErro());
    throw EDoxDFeExceptionComunicacao(LastErrorDesc, InternalErrorCode);
}

void TDFeHttpOpenSSL::LimparResposta()
{
    // 1. Resposta e cliente limpos.
    TDFeSSLHttpClass::LimparResposta();
    HeaderResp.clear();
    LimparSegredos();
    m_config = TConfiguracao{};
    LastErrorDesc.clear();
    m_erroSocket.clear();

    // 2. Proxy do dono.
    if (FpDFeSSL) {
        m_config.Proxy = FpDFeSSL->ProxyHost().trimmed().toUtf8();
        bool ok = false;
        const int porta = FpDFeSSL->ProxyPort().trimmed().toInt(&ok);
        m_config.ProxyPorta = ok && porta > 0 ? porta : 0;
        m_config.ProxyUsuario = FpDFeSSL->ProxyUser().toUtf8();
        m_config.ProxySenha = FpDFeSSL->ProxyPass().toUtf8();
    }

    // 3. Tipo do conteúdo e agente.
    m_config.TipoConteudo = MimeType.toUtf8();
    m_config.AgenteUsuario = QByteArrayLiteral("Synapse OpenSSL Dox/1.0");

    // 4 e 5. SOAPAction entre aspas e os cabeçalhos extras.
    if (!SoapAction.isEmpty()) m_config.Cabecalhos << "SOAPAction: \"" + SoapAction.toUtf8() + '"';
    for (const QString& h : HeaderReq) m_config.Cabecalhos << h.toUtf8();

    // 6. Certificado do cliente: o PFX do back end de criptografia e a senha.
    if (FpDFeSSL && FpDFeSSL->UseCertificateHTTP()) {
        LiberarIdentidadeCartao();
        if (TDFeSSLCryptClass* crypt = FpDFeSSL->SSLCryptClass()) {
            m_config.PFX = crypt->GetCertPFXData();
            // Sem PFX, a chave que não sai do cartão: o certificado e a chave já carregados.
            auto* openssl = dynamic_cast<TDFeOpenSSL*>(crypt);
            if (m_config.PFX.isEmpty() && openssl && openssl->ChavePrivada() && openssl->Certificado()) {
                X509_up_ref(openssl->Certificado());
                EVP_PKEY_up_ref(openssl->ChavePrivada());
                m_config.CertificadoCartao = openssl->Certificado();
                m_config.ChaveCartao = openssl->ChavePrivada();
            }
        }
        m_config.SenhaPFX = FpDFeSSL->Senha().toUtf8();
        TDFeOpenSSL::IniciarOpenSSL(); // provedor "legacy": PFX com cifras antigas
    }

    // 7. O protocolo pedido precisa existir na biblioteca TLS.
    const TSSLType tipo = FpDFeSSL ? FpDFeSSL->SSLType() : TSSLType::LT_TLSv1_2;
    m_config.VersaoSSL = VersaoCurl(tipo);
    if (m_config.VersaoSSL < 0)
        Falhar(QStringLiteral("%1, não suporta %2")
                   .arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)), SSLTypeToStr(tipo)));

    // 8. Tempo limite de cada operação (conexão, envio, leitura).
    m_config.TempoLimiteMs = FpDFeSSL && FpDFeSSL->TimeOut() > 0 ? FpDFeSSL->TimeOut() : 0;

    // AC extras confiáveis.
    if (FpDFeSSL) m_config.ArquivoCA = FpDFeSSL->ArquivoCA();
}

void TDFeHttpOpenSSL::Execute()
{
    m_abortar = false;
    TDFeSSLHttpClass::Execute(); // chama LimparResposta (configuração acima)

    if (!m_curl || !m_multi) {
        InternalErrorCode = static_cast<int>(CURLE_FAILED_INIT);
        m_erroSocket = QStringLiteral("Falha ao iniciar libcurl");
        FalharComunicacao();
    }

    // O envelope só sai por HTTPS: as autorizadoras não atendem em HTTP e o
    // pedido iria em claro.
    const bool comCorpo = !DataReq.isEmpty() || Method.trimmed().compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0;
    if (comCorpo && !URL.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        InternalErrorCode = static_cast<int>(CURLE_UNSUPPORTED_PROTOCOL);
        m_erroSocket = QStringLiteral("Endereço do serviço recusado: só HTTPS é aceito");
        FalharComunicacao();
    }

    // AC confiáveis desta chamada (prontas, da lista compartilhada).
    TConfiancaTLS confianca;
    QByteArray chaveConfianca;
    QString erroAC;
    confianca.loja = TCacheListasAC::Instancia().Obter(m_config.ArquivoCA, &chaveConfianca, &erroAC);
    if (!confianca.loja) {
        InternalErrorCode = static_cast<int>(CURLE_SSL_CACERT_BADFILE);
        m_erroSocket = TextoErro(CURLE_SSL_CACERT_BADFILE) + QStringLiteral(" (") + erroAC + ')';
        FalharComunicacao();
    }
    // Certificado do cliente lido uma vez por PFX e senha.
    if (!m_config.PFX.isEmpty()) {
        const QByteArray resumo = TCacheIdentidades::Resumo(m_config.PFX, m_config.SenhaPFX);
        confianca.identidade = TCacheIdentidades::Instancia().Obter(resumo, m_config.PFX, m_config.SenhaPFX);
        if (!confianca.identidade) {
            InternalErrorCode = static_cast<int>(CURLE_SSL_CERTPROBLEM);
            m_erroSocket = TextoErro(CURLE_SSL_CERTPROBLEM)
                + QStringLiteral(" (o arquivo PFX não pôde ser lido: senha errada ou arquivo inválido)");
            FalharComunicacao();
        }
        chaveConfianca += "\ncliente:" + resumo.toHex();
    } else if (m_config.CertificadoCartao && m_config.ChaveCartao) {
        auto id = std::make_shared<TIdentidadeTLS>();
        X509_up_ref(m_config.CertificadoCartao);
        EVP_PKEY_up_ref(m_config.ChaveCartao);
        id->certificado = m_config.CertificadoCartao;
        id->chave = m_config.ChaveCartao;
        id->cartao = true;
        confianca.identidade = id;
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int tam = 0;
        X509_digest(m_config.CertificadoCartao, EVP_sha256(), resumo, &tam);
        chaveConfianca += "\ncartao:" + QByteArray(reinterpret_cast<const char*>(resumo), int(tam)).toHex();
    }
    // Outras AC confiáveis ou outro certificado do cliente que os da chamada
    // anterior: as conexões e as sessões TLS guardadas foram feitas com os
    // antigos e não servem mais (retomar uma delas pularia a verificação do
    // servidor ou apresentaria a identidade antiga).
    if (!m_chaveConfianca.isEmpty() && m_chaveConfianca != chaveConfianca) {
        std::lock_guard<std::mutex> g(m_travaMulti);
        curl_easy_cleanup(m_curl);
        curl_multi_cleanup(m_multi);
        m_curl = curl_easy_init();
        m_multi = curl_multi_init();
        if (!m_curl || !m_multi) {
            InternalErrorCode = static_cast<int>(CURLE_FAILED_INIT);
            m_erroSocket = QStringLiteral("Falha ao iniciar libcurl");
            m_chaveConfianca.clear();
            FalharComunicacao();
        }
    }
    m_chaveConfianca = chaveConfianca;

    CURL* c = m_curl;
    curl_easy_reset(c);
    char erro[CURL_ERROR_SIZE] = {0};
    TCorpoResposta corpo;
    QStringList cabecalhosResp;

    const QByteArray url = URL.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirecionamentos: até 10; de HTTPS só para HTTPS.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
        URL.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_USERAGENT, m_config.AgenteUsuario.constData());
    // Pedido com corpo (o envio de um documento, de um evento...) vai sempre
    // numa conexão nova. Numa conexão guardada que o servidor fechou sem
    // responder, o libcurl reenviaria o mesmo pedido por conta própria, e o
    // documento sairia duas vezes numa tentativa só; numa conexão nova a
    // falha volta para quem chamou, que decide (as sessões TLS guardadas
    // seguem encurtando o aperto de mão).
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, comCorpo ? 1L : 0L);

    // TLS: o servidor é sempre verificado.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, m_config.VersaoSSL);
    // As AC vêm prontas em ConfiguraContexto (as do sistema já estão nela):
    // o libcurl não lê arquivo de AC nenhum nem guarda lista própria.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, ConfiguraContexto);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &confianca);
    // As sessões TLS dos envios anteriores do processo com a mesma confiança.
    if (CURLSH* sessoes = TSessoesTLS::Instancia().Divisao(chaveConfianca)) curl_easy_setopt(c, CURLOPT_SHARE, sessoes);

    // Proxy: só o configurado (as variáveis de ambiente não valem).
    curl_easy_setopt(c, CURLOPT_PROXY, m_config.Proxy.constData());
    if (!m_config.Proxy.isEmpty()) {
        if (m_config.ProxyPorta > 0) curl_easy_setopt(c, CURLOPT_PROXYPORT, m_config.ProxyPorta);
        if (!m_config.ProxyUsuario.trimmed().isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, m_config.ProxyUsuario.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, m_config.ProxySenha.constData());
        }
    }

    // Tempo limite: a conexão (com o aperto de mão TLS) pelo libcurl; o envio
    // e a leitura pelo laço abaixo (tempo sem nenhum byte trafegado).
    if (m_config.TempoLimiteMs > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m_config.TempoLimiteMs);

    // Interrupção por Abortar.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &m_abortar);

    // Resposta que anuncia mais que o teto já é recusada pelo tamanho.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(TamanhoMaximoResposta));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GravaCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, GravaCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &cabecalhosResp);

    // Cabeçalhos: Host sem a porta, tipo do conteúdo sem mudança, os extras.
    curl_slist* lista = nullptr;
    QList<QByteArray> linhas;
    const QByteArray host = HostDaUrl(URL);
    if (!host.isEmpty()) linhas << "Host: " + host;
    linhas << (m_config.TipoConteudo.isEmpty() ? QByteArray("Content-Type:") : "Content-Type: " + m_config.TipoConteudo);
    linhas << m_config.Cabecalhos;
    linhas << QByteArray("Expect:");
    for (const QByteArray& l : linhas) lista = curl_slist_append(lista, l.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);

    // 10. Corpo e método.
    const QByteArray metodo = Method.trimmed().toUpper().toUtf8();
    if (!DataReq.isEmpty() || metodo == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, DataReq.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(DataReq.size()));
    }
    if (!metodo.isEmpty() && metodo != "GET" && metodo != "POST")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.constData());
    else if (metodo == "GET" && !DataReq.isEmpty())
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "GET");

    // Troca com o servidor.
    using Relogio = std::chrono::steady_clock;
    CURLcode rc = CURLE_OK;
    bool terminou = false;
    {
        std::lock_guard<std::mutex> g(m_travaMulti);
        curl_multi_add_handle(m_multi, c);
    }
    auto ultimaAtividade = Relogio::now();
    const auto prazoTotal = ultimaAtividade + std::chrono::milliseconds(m_config.TempoLimiteMs * FatorPrazoTotal);
    curl_off_t ultimosBytes = -1;
    for (;;) {
        int rodando = 0;
        if (curl_multi_perform(m_multi, &rodando) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (rodando == 0) {
            int restam = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &restam)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
                    rc = msg->data.result;
                    terminou = true;
                }
            }
            if (!terminou) rc = CURLE_FAILED_INIT;
            break;
        }
        if (m_abortar) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_off_t enviados = 0, recebidos = 0;
        curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &enviados);
        curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &recebidos);
        const curl_off_t bytes = enviados + recebidos + static_cast<curl_off_t>(cabecalhosResp.size());
        const auto agora = Relogio::now();
        if (bytes != ultimosBytes) {
            ultimosBytes = bytes;
            ultimaAtividade = agora;
        }
        int espera = 50;
        if (m_config.TempoLimiteMs > 0) {
            const auto parado = std::chrono::duration_cast<std::chrono::milliseconds>(agora - ultimaAtividade).count();
            if (parado >= m_config.TempoLimiteMs) {
                rc = CURLE_OPERATION_TIMEDOUT;
                std::snprintf(erro, sizeof erro, "Nenhum dado em %ld ms", m_config.TempoLimiteMs);
                break;
            }
            if (agora >= prazoTotal) {
                rc = CURLE_OPERATION_TIMEDOUT;
                std::snprintf(erro, sizeof erro, "Resposta incompleta em %ld ms",
                              m_config.TempoLimiteMs * FatorPrazoTotal);
                break;
            }
            espera = static_cast<int>(std::clamp<long long>(m_config.TempoLimiteMs - parado, 1, 50));
        }
        curl_multi_poll(m_multi, nullptr, 0, espera, nullptr);
    }
    {
        std::lock_guard<std::mutex> g(m_travaMulti);
        curl_multi_remove_handle(m_multi, c); // interrompida no meio, a conexão é fechada
    }
    curl_slist_free_all(lista);

    // Bytes do pedido (cabeçalho e corpo) que saíram, somados os redirecionamentos.
    long tamanhoPedido = 0;
    curl_off_t corpoEnviado = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &tamanhoPedido);
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &corpoEnviado);
    const bool requisicaoEnviada = tamanhoPedido > 0 || corpoEnviado > 0;

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HTTPResultCode = static_cast<int>(status);
    // Redirecionamentos demais: a última resposta (um 3xx) fica como resultado.
    if (rc == CURLE_TOO_MANY_REDIRECTS) rc = CURLE_OK;
    // Sem a cópia da senha no cliente entre as chamadas.
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, nullptr);
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, nullptr);
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, nullptr);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    LimparSegredos();

    if (rc == CURLE_FILESIZE_EXCEEDED) corpo.excedeu = true;
    if (rc != CURLE_OK && corpo.excedeu) {
        InternalErrorCode = static_cast<int>(CURLE_WRITE_ERROR);
        m_erroSocket = QStringLiteral("Resposta do servidor maior que o limite de %1 MB")
                           .arg(TamanhoMaximoResposta / (1024 * 1024));
        FalharComunicacao();
    }
    if (rc != CURLE_OK) {
        if (m_abortar && rc != CURLE_OPERATION_TIMEDOUT) rc = CURLE_ABORTED_BY_CALLBACK;
        InternalErrorCode = CodigoInterno(rc);
        const QString detalhe = QString::fromUtf8(erro).trimmed();
        m_erroSocket = TextoErro(rc);
        if (!detalhe.isEmpty() && rc != CURLE_ABORTED_BY_CALLBACK) m_erroSocket += QStringLiteral(" (") + detalhe + ')';
        if (FalhaAntesDoPedido(rc, requisicaoEnviada)) FalharSemEnvio();
        FalharComunicacao();
    }

    DataResp = std::move(corpo.dados);
    HeaderResp = cabecalhosResp;
}

namespace {

// Por que a cadeia de um certificado não fecha numa AC confiável, em palavras
// do usuário.
QString CausaCadeiaRecusada(int codigo)
{
    switch (codigo) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("a autoridade que emitiu o certificado não está entre as da ICP-Brasil conhecidas");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QStringLiteral("o certificado foi emitido pelo próprio titular, sem uma autoridade certificadora");
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QStringLiteral("a assinatura da autoridade no certificado não confere");
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_INVALID_PURPOSE:
        return QStringLiteral("o certificado não serve para assinar documentos");
    default:
        return QStringLiteral("a cadeia do certificado não pôde ser conferida; os detalhes ficaram no Erros.log");
    }
}

} // namespace

QString ConfereCadeiaAssinante(const QString& derBase64, const QString& arquivoCA)
{
    const QByteArray der = QByteArray::fromBase64(derBase64.trimmed().toLatin1());
    if (der.isEmpty()) return QStringLiteral("a assinatura não traz o certificado de quem assinou");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* certificado = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!certificado) {
        ERR_clear_error();
        return QStringLiteral("o certificado da assinatura não pôde ser lido");
    }
    X509_STORE* loja = X509_STORE_new();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    QString erro;
    if (!loja || !ctx) {
        erro = QStringLiteral("falha ao montar a lista de AC confiáveis");
    } else {
        // As AC intermediárias da ICP-Brasil também vêm na pasta: cada uma
        // vale como ponto de confiança.
        X509_STORE_set_flags(loja, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
        const bool fontes = AcrescentaFontes(
            loja, {ACsICPBrasil(), std::make_shared<const TACsGuardadas>(DERsDoArquivoOuPasta(arquivoCA))});
        ERR_clear_error();
        if (!fontes || X509_STORE_CTX_init(ctx, loja, certificado, nullptr) != 1) {
            erro = QStringLiteral("falha ao conferir a cadeia do certificado");
        } else if (X509_verify_cert(ctx) != 1) {
            const int codigo = X509_STORE_CTX_get_error(ctx);
            // O texto do OpenSSL (em inglês) fica no log; a mensagem diz a causa.
            RegistraErrosLog(QStringLiteral("Cadeia do certificado da assinatura"),
                             QStringLiteral("%1 - %2").arg(codigo).arg(QString::fromUtf8(X509_verify_cert_error_string(codigo))));
            erro = QStringLiteral("o certificado de quem assinou não é de uma AC da ICP-Brasil (%1)")
                       .arg(CausaCadeiaRecusada(codigo));
        }
    }
    ERR_clear_error();
    if (ctx) X509_STORE_CTX_free(ctx);
    if (loja) X509_STORE_free(loja);
    X509_free(certificado);
    return erro;
}

QStringList NomesDoServidorDoCertificado(const QString& derBase64)
{
    const QByteArray der = QByteArray::fromBase64(derBase64.trimmed().toLatin1());
    if (der.isEmpty()) return {};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* certificado = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!certificado) {
        ERR_clear_error();
        return {};
    }
    QStringList nomes;
    auto acrescenta = [&nomes](const ASN1_STRING* texto) {
        if (!texto) return;
        unsigned char* utf8 = nullptr;
        const int tam = ASN1_STRING_to_UTF8(&utf8, texto);
        if (tam > 0 && utf8) nomes << QString::fromUtf8(reinterpret_cast<const char*>(utf8), tam).trimmed().toLower();
        if (utf8) OPENSSL_free(utf8);
    };
    const X509_NAME* titular = X509_get_subject_name(certificado);
    for (int i = -1; (i = X509_NAME_get_index_by_NID(titular, NID_commonName, i)) >= 0;)
        acrescenta(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(titular, i)));
    auto* alternativos =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; alternativos && i < sk_GENERAL_NAME_num(alternativos); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(alternativos, i);
        if (g->type == GEN_DNS) acrescenta(g->d.dNSName);
    }
    if (alternativos) GENERAL_NAMES_free(alternativos);
    X509_free(certificado);
    ERR_clear_error();
    return nomes;
}
