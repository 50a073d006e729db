// TQuorApi: requisições ao serviço web (POST e GET de JSON, hash, download
// conferido, upload). libcurl com OpenSSL; certificado e nome do servidor
// conferidos contra as AC do sistema e a AC que a instalação indicar.
#include "data/QuorApi.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "platform/ArquivoIni.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

const QString ClasseQuorApi = QStringLiteral("TQuorApi");
const QString SecaoIni = QStringLiteral("DADOS");
const QString CR = QuebraMensagem;
const QString CRLF = QStringLiteral("\r\n");

constexpr long TempoConexaoMs = 15000;
constexpr long TempoLeituraMs = 60000;
constexpr long TempoUploadMs = 120000;

// Falha de uma requisição: o texto técnico e, quando se sabe, a causa em
// português com o que fazer.
struct EFalhaServico : EQuor {
    EFalhaServico(const QString& detalhe, QString causa) : EQuor(detalhe), Causa(std::move(causa)) {}
    QString Causa;
};

QString CausaArquivoLocal();

QString CausaTransporte(CURLcode r)
{
    switch (r) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o endereço do serviço da Velmarde não foi encontrado. Confira a conexão com a internet.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("o serviço da Velmarde recusou a conexão (fora do ar ou bloqueado na rede). Confira a "
                              "internet e tente de novo em alguns minutos.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o serviço da Velmarde não respondeu dentro do tempo de espera. Confira a conexão com a "
                              "internet e tente de novo.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("a conexão segura com o serviço da Velmarde não pôde ser conferida. Confira a data e a "
                              "hora do computador; se estiverem certas, avise o suporte.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("a conexão com o serviço da Velmarde caiu no meio da troca. Confira a conexão com a "
                              "internet e tente de novo.");
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return CausaArquivoLocal();
    default:
        return QStringLiteral("a comunicação com o serviço da Velmarde falhou. Confira a conexão com a internet e "
                              "tente de novo.");
    }
}

QString CausaArquivoLocal()
{
    return QStringLiteral("o arquivo não pôde ser gravado ou lido na pasta do programa (disco cheio ou pasta "
                          "protegida). Confira o espaço em disco e se a pasta do sistema não é protegida pelo Windows.");
}

QString CausaStatus(long status)
{
    if (status == 401 || status == 403)
        return QStringLiteral("o serviço da Velmarde recusou o acesso desta instalação. Avise o suporte.");
    if (status == 404)
        return QStringLiteral("o serviço da Velmarde não tem o arquivo ou o endereço pedido. Avise o suporte.");
    if (status >= 500)
        return QStringLiteral("o serviço da Velmarde está com problema no momento. Tente de novo mais tarde.");
    return QStringLiteral("o serviço da Velmarde não aceitou o pedido (resposta %1). Tente de novo mais tarde; se "
                          "continuar, avise o suporte.")
        .arg(status);
}

void IniciaCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString Decifra(const QString& cifrada)
{
    const std::shared_ptr<IQuor> tools = Tools;
    if (tools) return tools->Decodifica(cifrada);
    return DecodificaComChave(cifrada, TChaveCodificacao::Padrao());
}

// Acrescenta ao repositório de AC da conexão os certificados do arquivo da
// instalação (além das AC do sistema, já carregadas pela libcurl).
CURLcode AcrescentaCA(CURL*, void* sslctx, void* dados)
{
    const auto* arquivo = static_cast<const QByteArray*>(dados);
    X509_STORE* repositorio = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
    if (!repositorio || X509_STORE_load_file(repositorio, arquivo->constData()) != 1) {
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

// Um cliente HTTP para uma requisição, liberado no fim dela.
class TClienteHttp {
public:
    TClienteHttp(const TConfiguracaoApi& cfg, const QString& rota, long tempoMs, long prazoTotalMs = 0)
    {
        IniciaCurl();
        m_h = curl_easy_init();
        if (!m_h) throw EQuor(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
        m_url = cfg.Endereco.toUtf8() + rota.toUtf8();
        m_usuario = cfg.Usuario.toUtf8();
        m_senha = cfg.Senha.toUtf8();
        m_erro[0] = 0;
        curl_easy_setopt(m_h, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_h, CURLOPT_ERRORBUFFER, m_erro);
        curl_easy_setopt(m_h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_h, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(m_h, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(m_h, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(m_h, CURLOPT_CONNECTTIMEOUT_MS,
                         prazoTotalMs > 0 ? std::min(TempoConexaoMs, prazoTotalMs) : TempoConexaoMs);
        if (prazoTotalMs > 0) curl_easy_setopt(m_h, CURLOPT_TIMEOUT_MS, prazoTotalMs);
        // Tempo de leitura/gravação: a transferência cai quando fica parada.
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_h, CURLOPT_LOW_SPEED_TIME, tempoMs / 1000);
        curl_easy_setopt(m_h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(m_h, CURLOPT_USERNAME, m_usuario.constData());
        curl_easy_setopt(m_h, CURLOPT_PASSWORD, m_senha.constData());
        // Só HTTPS, também nos redirecionamentos, com o servidor conferido.
        curl_easy_setopt(m_h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(m_h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!cfg.ArquivoCA.isEmpty()) {
            if (!QFileInfo(cfg.ArquivoCA).isFile()) {
                throw EQuor(QStringLiteral("Arquivo da AC do serviço não encontrado: ") + cfg.ArquivoCA);
            }
            m_arquivoCA = QFile::encodeName(cfg.ArquivoCA);
            curl_easy_setopt(m_h, CURLOPT_SSL_CTX_FUNCTION, &AcrescentaCA);
            curl_easy_setopt(m_h, CURLOPT_SSL_CTX_DATA, &m_arquivoCA);
        }
        // O endereço local nunca passa por proxy.
        QByteArray semProxy = qgetenv("no_proxy");
        if (semProxy.isEmpty()) semProxy = qgetenv("NO_PROXY");
        m_semProxy = QByteArrayLiteral("127.0.0.1,localhost,::1");
        if (!semProxy.isEmpty()) m_semProxy += ',' + semProxy;
        curl_easy_setopt(m_h, CURLOPT_NOPROXY, m_semProxy.constData());
    }
    ~TClienteHttp()
    {
        if (m_cabecalhos) curl_slist_free_all(m_cabecalhos);
        if (m_h) curl_easy_cleanup(m_h);
    }
    TClienteHttp(const TClienteHttp&) = delete;
    TClienteHttp& operator=(const TClienteHttp&) = delete;

    CURL* h() const { return m_h; }

    void Cabecalho(const QByteArray& linha)
    {
        m_cabecalhos = curl_slist_append(m_cabecalhos, linha.constData());
    }

    // Corpo da resposta para a memória.
    void RespostaEmMemoria()
    {
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &TClienteHttp::GravaMemoria);
        curl_easy_setopt(m_h, CURLOPT_WRITEDATA, &m_resposta);
    }
    // Corpo da resposta direto para o arquivo aberto.
    void RespostaEmArquivo(QFile* arquivo)
    {
        curl_easy_setopt(m_h, CURLOPT_WRITEFUNCTION, &TClienteHttp::GravaArquivo);
        curl_easy_setopt(m_h, CURLOPT_WRITEDATA, arquivo);
    }
    // Corpo da requisição lido do arquivo aberto, aos poucos.
    void CorpoDeArquivo(QFile* arquivo, qint64 tamanho)
    {
        curl_easy_setopt(m_h, CURLOPT_POST, 1L);
        curl_easy_setopt(m_h, CURLOPT_READFUNCTION, &TClienteHttp::LeArquivo);
        curl_easy_setopt(m_h, CURLOPT_READDATA, arquivo);
        curl_easy_setopt(m_h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(tamanho));
    }
    void CorpoEmMemoria(const QByteArray& corpo)
    {
        m_corpo = corpo;
        curl_easy_setopt(m_h, CURLOPT_POST, 1L);
        curl_easy_setopt(m_h, CURLOPT_POSTFIELDS, m_corpo.constData());
        curl_easy_setopt(m_h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_corpo.size()));
    }
    void Andamento(std::function<void(int64_t, int64_t)> f)
    {
        m_andamento = std::move(f);
        curl_easy_setopt(m_h, CURLOPT_XFERINFOFUNCTION, &TClienteHttp::Xferinfo);
        curl_easy_setopt(m_h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_h, CURLOPT_NOPROGRESS, 0L);
    }

    // Faz a requisição; devolve o status HTTP. Falha de transporte levanta.
    long Executa()
    {
        if (m_cabecalhos) curl_easy_setopt(m_h, CURLOPT_HTTPHEADER, m_cabecalhos);
        const CURLcode r = curl_easy_perform(m_h);
        if (r != CURLE_OK) {
            QString texto = QString::fromUtf8(m_erro).trimmed();
            if (texto.isEmpty()) texto = QString::fromUtf8(curl_easy_strerror(r));
            throw EFalhaServico(QStringLiteral("Falha na comunicação com o servidor (") + QString::number(int(r)) +
                                    QStringLiteral("): ") + texto,
                                CausaTransporte(r));
        }
        long status = 0;
        curl_easy_getinfo(m_h, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    const QByteArray& Resposta() const { return m_resposta; }

private:
    static size_t GravaMemoria(char* dados, size_t tam, size_t n, void* destino)
    {
        static_cast<QByteArray*>(destino)->append(dados, qsizetype(tam * n));
        return tam * n;
    }
    static size_t GravaArquivo(char* dados, size_t tam, size_t n, void* destino)
    {
        const qint64 gravados = static_cast<QFile*>(destino)->write(dados, qint64(tam * n));
        return gravados == qint64(tam * n) ? tam * n : 0;
    }
    static size_t LeArquivo(char* dados, size_t tam, size_t n, void* origem)
    {
        const qint64 lidos = static_cast<QFile*>(origem)->read(dados, qint64(tam * n));
        return lidos < 0 ? CURL_READFUNC_ABORT : size_t(lidos);
    }
    static int Xferinfo(void* eu, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
    {
        auto* c = static_cast<TClienteHttp*>(eu);
        if (c->m_andamento) c->m_andamento(int64_t(dltotal), int64_t(dlnow));
        return 0;
    }

    CURL* m_h = nullptr;
    curl_slist* m_cabecalhos = nullptr;
    char m_erro[CURL_ERROR_SIZE];
    QByteArray m_url;
    QByteArray m_usuario;
    QByteArray m_senha;
    QByteArray m_arquivoCA;
    QByteArray m_semProxy;
    QByteArray m_resposta;
    QByteArray m_corpo;
    std::function<void(int64_t, int64_t)> m_andamento;
};

EFalhaServico FalhaStatus(long status, const QString& rota, const QByteArray& resposta)
{
    return EFalhaServico(QStringLiteral("Servidor retornou HTTP %1. Verifique a rota: %2").arg(status).arg(rota) + CRLF +
                             QStringLiteral("Resposta: ") + QString::fromUtf8(resposta),
                         CausaStatus(status));
}

// Resposta que não é o que o serviço publica (corpo vazio, JSON estragado).
QString CausaRespostaInvalida()
{
    return QStringLiteral("o serviço da Velmarde respondeu de um jeito que o programa não entende. Tente de novo mais "
                          "tarde; se continuar, avise o suporte.");
}

// O texto técnico de uma falha já montada pelo cliente (o detalhe, não a
// frase do usuário), para compor o texto da camada de cima.
QString DetalheDe(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const EQuorServico*>(&e)) return s->Detalhe();
    return TextoErro(e);
}

// Levanta a falha da operação para quem chamou: a frase com a causa (a da
// falha de dentro, quando ela já disse) e o que fazer; o detalhe técnico vai
// ao Erros.log uma vez, na operação mais de dentro.
[[noreturn]] void FalhaServico(const QString& detalhe, const std::exception& causa)
{
    QString frase;
    if (const auto* s = dynamic_cast<const EQuorServico*>(&causa)) {
        frase = s->Causa();
    } else {
        if (const auto* f = dynamic_cast<const EFalhaServico*>(&causa)) frase = f->Causa;
        if (frase.isEmpty())
            frase = QStringLiteral("a operação com o serviço da Velmarde não se completou. Tente de novo mais tarde; "
                                   "se continuar, avise o suporte.");
        RegistraErrosLog(QStringLiteral("Serviço da Velmarde"), detalhe);
    }
    throw EQuorServico(frase, detalhe);
}

// Arredonda ao inteiro mais próximo; meio vai para o par.
int64_t ArredondaPar(double v)
{
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(modo);
    return int64_t(r);
}

}  // namespace

// ---------------------------------------------------------------------------

EQuorServico::EQuorServico(const QString& causa, const QString& detalhe)
    : EQuor(QStringLiteral("Não foi possível concluir a operação com o serviço da Velmarde: ") + causa +
            QStringLiteral(" Os detalhes técnicos ficaram no arquivo Erros.log."))
    , m_causa(causa)
    , m_detalhe(detalhe)
{
}

QString UltimoElemento(const QString& rota)
{
    QString r = rota;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype i = r.lastIndexOf(QLatin1Char('/'));
    return i >= 0 ? r.mid(i + 1) : r;
}

QString TConfiguracaoApi::EnderecoPadrao()
{
    return QStringLiteral("https://servicos.velmarde.com.br");
}

QString TConfiguracaoApi::UsuarioPadrao()
{
    return QStringLiteral("balvex.cliente.2027");
}

QString TConfiguracaoApi::SenhaPadrao()
{
    return QStringLiteral("Vx27#Qm9tLp");
}

TJsonObjeto& TJsonObjeto::Insere(const QString& nome, const QJsonValue& valor)
{
    for (auto& m : m_membros) {
        if (m.first == nome) {
            m.second = valor;
            return *this;
        }
    }
    m_membros.append({nome, valor});
    return *this;
}

QByteArray TJsonObjeto::Compacto() const
{
    // Cada nome e valor escrito pelo próprio QJson (dentro de um vetor de um
    // elemento, sem os colchetes).
    auto texto = [](const QJsonValue& v) {
        const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    };
    QByteArray r = "{";
    for (qsizetype i = 0; i < m_membros.size(); ++i) {
        if (i > 0) r += ',';
        r += texto(QJsonValue(m_membros[i].first)) + ':' + texto(m_membros[i].second);
    }
    return r + '}';
}

QJsonObject TJsonObjeto::Objeto() const
{
    QJsonObject o;
    for (const auto& m : m_membros) o.insert(m.first, m.second);
    return o;
}

TConfiguracaoApi TConfiguracaoApi::Atual()
{
    TConfiguracaoApi c;
    c.Endereco = EnderecoPadrao();
    c.Usuario = UsuarioPadrao();
    c.Senha = SenhaPadrao();
    const QString caminho = TConfig::CaminhoArquivo();
    if (QFileInfo::exists(caminho)) {
        try {
            const TArquivoIni ini(caminho);
            c.Endereco = ini.LeTexto(SecaoIni, QStringLiteral("Api Endereco"), c.Endereco).trimmed();
            c.Usuario = ini.LeTexto(SecaoIni, QStringLiteral("Api Usuario"), c.Usuario);
            if (ini.ExisteChave(SecaoIni, QStringLiteral("Api Senha"))) {
                c.Senha = Decifra(ini.LeTexto(SecaoIni, QStringLiteral("Api Senha")));
            }
            const QString ca = ini.LeTexto(SecaoIni, QStringLiteral("Api CA")).trimmed();
            if (!ca.isEmpty()) c.ArquivoCA = CaminhoPrograma(ca);
        } catch (const EArquivoIni& e) {
            throw EQuor(e.Mensagem());
        }
    }
    while (c.Endereco.endsWith(QLatin1Char('/'))) c.Endereco.chop(1);
    return c;
}

// ---------------------------------------------------------------------------

TQuorApi::TQuorApi()
    : CaminhoExecutavel(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString())
    , MoveArquivo([](const QString& de, const QString& para) { return QFile::rename(de, para); })
    , BaixaArquivosDaPlataforma(false)
{
#ifdef Q_OS_WIN
    BaixaArquivosDaPlataforma = true;
#endif
}

TQuorApi::~TQuorApi() = default;

void TQuorApi::Reporta(int total, int posicao, const QString& titulo, const QString& texto)
{
    if (Progresso) Progresso->Atualiza(total, posicao, titulo, texto);
}

long TQuorApi::PrazoDaRequisicao() const
{
    if (PrazoGeral.isForever()) return PrazoTotalMs;
    const qint64 resta = PrazoGeral.remainingTime();
    if (resta <= 0)
        throw EQuor(QStringLiteral("O serviço não respondeu no prazo: a requisição não foi feita (fica para a "
                                   "próxima verificação)."));
    return PrazoTotalMs > 0 ? long(std::min<qint64>(PrazoTotalMs, resta)) : long(resta);
}

bool TQuorApi::API_POST(const QString& ARota, const TJsonObjeto* AConteudo, QJsonValue& AResposta)
{
    AResposta = QJsonValue();
    TConfiguracaoApi cfg;
    try {
        cfg = TConfiguracaoApi::Atual();
        if (ARota.isEmpty()) throw EQuor(QStringLiteral("ARota não pode ser vazia."));
        if (!AConteudo) throw EQuor(QStringLiteral("AConteudo (JSON) não pode ser nulo."));

        TClienteHttp http(cfg, ARota, TempoLeituraMs, PrazoDaRequisicao());
        http.Cabecalho("Content-Type: application/json; charset=utf-8");
        http.Cabecalho("Accept: application/json");
        http.Cabecalho("Expect:");
        http.CorpoEmMemoria(AConteudo->Compacto());
        http.RespostaEmMemoria();
        const long status = http.Executa();
        if (status != 200 && status != 201) throw FalhaStatus(status, ARota, http.Resposta());
        if (QString::fromUtf8(http.Resposta()).trimmed().isEmpty()) {
            throw EFalhaServico(QStringLiteral("Servidor retornou HTTP %1, mas o corpo da resposta está vazio. Rota: %2")
                                    .arg(status)
                                    .arg(ARota),
                                CausaRespostaInvalida());
        }
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(http.Resposta(), &erro);
        if (erro.error != QJsonParseError::NoError) {
            throw EFalhaServico(Local(ClasseQuorApi, QStringLiteral("API_POST"), __LINE__) + CR +
                                    QStringLiteral("Resposta recebida, mas não é um JSON válido. Rota: ") + ARota +
                                    QStringLiteral("!") + CR + QStringLiteral("Erro: ") + erro.errorString(),
                                CausaRespostaInvalida());
        }
        AResposta = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return true;
    } catch (const std::exception& e) {
        AResposta = QJsonValue();
        FalhaServico(Local(ClasseQuorApi, QStringLiteral("API_POST"), __LINE__) + CR +
                    QStringLiteral("Erro ao efetuar o POST em: ") + cfg.Endereco + ARota + QStringLiteral("!") + CR +
                    QStringLiteral("Erro: ") + DetalheDe(e),
                     e);
    }
}

bool TQuorApi::API_GET(const QString& ARota, QJsonValue& AResposta)
{
    AResposta = QJsonValue();
    UltimoStatusHttp = 0;
    TConfiguracaoApi cfg;
    try {
        cfg = TConfiguracaoApi::Atual();
        if (ARota.isEmpty()) throw EQuor(QStringLiteral("ARota não pode ser vazia."));

        TClienteHttp http(cfg, ARota, TempoLeituraMs, PrazoDaRequisicao());
        http.Cabecalho("Accept: application/json");
        http.RespostaEmMemoria();
        const long status = http.Executa();
        UltimoStatusHttp = status;
        if (status != 200 && status != 206) throw FalhaStatus(status, ARota, http.Resposta());
        if (QString::fromUtf8(http.Resposta()).trimmed().isEmpty()) {
            throw EFalhaServico(QStringLiteral("Servidor retornou HTTP %1, mas o corpo da resposta está vazio. Rota: %2")
                                    .arg(status)
                                    .arg(ARota),
                                CausaRespostaInvalida());
        }
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(http.Resposta(), &erro);
        if (erro.error != QJsonParseError::NoError) {
            throw EFalhaServico(Local(ClasseQuorApi, QStringLiteral("API_GET"), __LINE__) + CR +
                                    QStringLiteral("Resposta recebida, mas não é um JSON válido.") + CR +
                                    QStringLiteral("Rota: ") + ARota + CR + QStringLiteral("Conteúdo: ") +
                                    QString::fromUtf8(http.Resposta()) + CR + QStringLiteral("Erro: ") + erro.errorString(),
                                CausaRespostaInvalida());
        }
        AResposta = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return true;
    } catch (const std::exception& e) {
        AResposta = QJsonValue();
        FalhaServico(Local(ClasseQuorApi, QStringLiteral("API_GET"), __LINE__) + CR +
                    QStringLiteral("Erro ao efetuar GET em ") + cfg.Endereco + ARota + QStringLiteral("!") + CR +
                    QStringLiteral("Erro: ") + DetalheDe(e),
                     e);
    }
}

bool TQuorApi::API_UPLOAD(const QString& ARota, const QString& AArquivo)
{
    TConfiguracaoApi cfg;
    try {
        cfg = TConfiguracaoApi::Atual();
        if (ARota.isEmpty()) throw EQuor(QStringLiteral("ARota não pode ser vazia."));
        if (AArquivo.isEmpty()) throw EQuor(QStringLiteral("AArquivo não pode ser vazio."));
        if (!QFileInfo(AArquivo).isFile()) {
            throw EFalhaServico(QStringLiteral("Arquivo não encontrado para upload: %1").arg(AArquivo),
                                CausaArquivoLocal());
        }
        const QString sha1 = Tools->ExtraiSha1(AArquivo);
        // O nome do arquivo vai como um elemento da rota: codificado, não
        // pode acrescentar elementos nem subir de pasta.
        const QString nome = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(AArquivo).fileName()));
        const QString rota = ARota + QStringLiteral("/") + nome + QStringLiteral("/") + sha1;

        QFile arquivo(AArquivo);
        if (!arquivo.open(QIODevice::ReadOnly)) {
            throw EFalhaServico(QStringLiteral("Não foi possível abrir o arquivo: ") + AArquivo + CR +
                                    QStringLiteral("Erro: ") + arquivo.errorString(),
                                CausaArquivoLocal());
        }
        TClienteHttp http(cfg, rota, TempoUploadMs, PrazoDaRequisicao());
        http.Cabecalho("Content-Type: application/octet-stream");
        http.Cabecalho("Accept: application/json");
        http.Cabecalho("Expect:");
        http.CorpoDeArquivo(&arquivo, arquivo.size());
        http.RespostaEmMemoria();
        const long status = http.Executa();
        if (status != 200 && status != 201) throw FalhaStatus(status, rota, http.Resposta());
        return true;
    } catch (const std::exception& e) {
        FalhaServico(Local(ClasseQuorApi, QStringLiteral("API_UPLOAD"), __LINE__) + CR +
                    QStringLiteral("Erro ao efetuar UPLOAD em: ") + cfg.Endereco + ARota + CR +
                    QStringLiteral("Arquivo: ") + AArquivo + CR + QStringLiteral("Erro: ") + DetalheDe(e),
                     e);
    }
}

QString TQuorApi::API_HASH(const QString& ARota, QString& AHash)
{
    AHash.clear();
    const QString arquivo = UltimoElemento(ARota);
    try {
        QJsonValue resposta;
        API_GET(ARota, resposta);
        const QJsonObject obj = resposta.toObject();
        if (!obj.contains(QStringLiteral("hash"))) {
            throw EFalhaServico(Local(ClasseQuorApi, QStringLiteral("API_HASH"), __LINE__) + CR +
                                    QStringLiteral("Campo \"hash\" ausente na resposta!") + CR +
                                    QStringLiteral("Arquivo: ") + arquivo,
                                CausaRespostaInvalida());
        }
        const QJsonValue valor = obj.value(QStringLiteral("hash"));
        const QString texto = valor.isString() ? valor.toString() : valor.toVariant().toString();
        if (texto.isEmpty()) {
            throw EFalhaServico(Local(ClasseQuorApi, QStringLiteral("API_HASH"), __LINE__) + CR +
                                    QStringLiteral("Servidor retornou hash vazio para: ") + arquivo + QStringLiteral("!"),
                                CausaRespostaInvalida());
        }
        AHash = texto;
        return AHash;
    } catch (const std::exception& e) {
        AHash.clear();
        FalhaServico(Local(ClasseQuorApi, QStringLiteral("API_HASH"), __LINE__) + CR +
                    QStringLiteral("Erro ao Hash SHA1 do arquivo ") + arquivo + QStringLiteral("!") + CR +
                    QStringLiteral("Erro: ") + DetalheDe(e),
                     e);
    }
}

bool TQuorApi::API_DOWNLOAD(const QString& ARota, const QString& ADestino, const QString& AHashEsperado,
                            bool ADescompactar)
{
    ArquivoAtual = UltimoElemento(ARota);
    QString esperado = AHashEsperado;
    if (esperado.isEmpty()) {
        Reporta(1, 0, QStringLiteral("Verificando arquivo..."), ArquivoAtual);
        API_HASH(QStringLiteral("/api/download/hash/") + ArquivoAtual, esperado);
    }

    // O download vai para um nome temporário ao lado do destino; o destino
    // só recebe o arquivo depois de conferido.
    const QString parcial = ADestino + QStringLiteral(".parcial");
    try {
        const QString pasta = QFileInfo(ADestino).absolutePath();
        if (!QDir().mkpath(pasta)) {
            throw EFalhaServico(Local(ClasseQuorApi, QStringLiteral("API_DOWNLOAD"), __LINE__) + CR +
                                    QStringLiteral("Não foi possível criar a pasta: ") + pasta + QStringLiteral("!"),
                                CausaArquivoLocal());
        }
        const TConfiguracaoApi cfg = TConfiguracaoApi::Atual();
        {
            QFile arquivo(parcial);
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                throw EFalhaServico(QStringLiteral("Não foi possível criar o arquivo: ") + parcial + CR +
                                        QStringLiteral("Erro: ") + arquivo.errorString(),
                                    CausaArquivoLocal());
            }
            TClienteHttp http(cfg, ARota, TempoLeituraMs, PrazoDaRequisicao());
            http.Cabecalho("Accept:"); // sem o "Accept: */*" da libcurl
            m_ultimaPosicao = -1;
            m_ultimoTexto.clear();
            http.Andamento([this](int64_t esperadoBytes, int64_t recebidos) { ProgressoDownload(esperadoBytes, recebidos); });
            http.RespostaEmArquivo(&arquivo);
            const long status = http.Executa();
            if (!arquivo.flush()) {
                throw EFalhaServico(QStringLiteral("Erro ao gravar o arquivo: ") + parcial + CR +
                                        QStringLiteral("Erro: ") + arquivo.errorString(),
                                    CausaArquivoLocal());
            }
            arquivo.close();
            if (status != 200 && status != 206) {
                throw EFalhaServico(QStringLiteral("Servidor retornou HTTP %1. Verifique a rota: %2!").arg(status).arg(ARota),
                                    CausaStatus(status));
            }
        }
        if (Tools->ExtraiSha1(parcial) != esperado) {
            throw EFalhaServico(QStringLiteral("Download concluído, mas o arquivo está adulterado: ") + ARota,
                                QStringLiteral("o arquivo baixado do serviço da Velmarde não confere com o publicado "
                                               "(veio incompleto ou alterado no caminho) e foi descartado. Tente de "
                                               "novo mais tarde."));
        }
        if (QFileInfo::exists(ADestino) && !QFile::remove(ADestino)) {
            throw EFalhaServico(QStringLiteral("Não foi possível substituir o arquivo: ") + ADestino, CausaArquivoLocal());
        }
        if (!QFile::rename(parcial, ADestino)) {
            throw EFalhaServico(QStringLiteral("Não foi possível gravar o arquivo: ") + ADestino, CausaArquivoLocal());
        }
        if (ADescompactar) {
            Tools->Descompacta(ADestino, pasta, Progresso);
            if (!QFile::remove(ADestino)) {
                Tools->Aviso(Local(ClasseQuorApi, QStringLiteral("API_DOWNLOAD"), __LINE__),
                             QStringLiteral("O arquivo foi descompactado mas não pode ser apagado: ") + ADestino +
                                 QStringLiteral("!"));
            }
        }
        return true;
    } catch (const std::exception& e) {
        QFile::remove(parcial);
        if (QFileInfo::exists(ADestino)) QFile::remove(ADestino);
        FalhaServico(Local(ClasseQuorApi, QStringLiteral("API_DOWNLOAD"), __LINE__) + CR +
                    QStringLiteral("Erro ao baixar arquivo ") + ARota + QStringLiteral("!") + CR +
                    QStringLiteral("Erro: ") + DetalheDe(e),
                     e);
    }
}

QString TQuorApi::TextoTamanho(int64_t esperado, int64_t recebido)
{
    QString t;
    if (esperado > 1048575) {
        t = QString::asprintf("%.1f MB de %.1f MB", double(recebido) / 1048576.0, double(esperado) / 1048576.0);
    } else {
        t = QString::asprintf("%.0f KB de %.0f KB", double(recebido) / 1024.0, double(esperado) / 1024.0);
    }
    // Números na forma brasileira.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

void TQuorApi::ProgressoDownload(int64_t esperado, int64_t recebido)
{
    if (esperado <= 0 || !Progresso) return;
    const int64_t posicao = ArredondaPar(double(recebido) / double(esperado) * 100.0);
    const QString texto = TextoTamanho(esperado, recebido);
    // A libcurl chama muitas vezes com os mesmos números: só relata mudanças.
    if (posicao == m_ultimaPosicao && texto == m_ultimoTexto) return;
    m_ultimaPosicao = posicao;
    m_ultimoTexto = texto;
    Progresso->Atualiza(100, int(posicao), QStringLiteral("Baixando ") + ArquivoAtual + QStringLiteral("..."), texto);
}
