/*
 * Fetches company data by CNPJ and addresses by CEP over HTTPS, and checks Brazilian document
 * numbers. A lookup takes its base address from the configuration, downloads the reply through
 * HttpsGet, parses the JSON and writes cleaned values into the caller's TDadosEmpresa. Failures
 * along that path become exceptions that the lookup itself catches and turns into a notice, so
 * callers judge the outcome by the fields. An adapter class offers the same lookups through
 * IConsultasCadastro once it is registered. The CA file path is the state shared between requests,
 * and it is read again at each one.
 */
#include "bridge/QuorDoxConsultas.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnNFeW.h"
#include "platform/DocumentosBR.h"
#include "platform/ValidaIE.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

const QString ClasseDoxToolsConsultas = QStringLiteral("TDoxTools");
// Ceiling for a reply body, 1,048,576 bytes, enforced by GravaMemoria as the data arrives.
constexpr qint64 LimiteResposta = 1024 * 1024;

// Holds the PEM path in a function-local static, built on first use, so it does not depend on the
// initialisation order of other globals. No lock guards it, so set it before lookups run on other
// threads.
QString& CAConsultas()
{
    static QString ca;
    return ca;
}

// Opens its own database object on each call. A blank value, or a std::exception while opening or
// reading, yields the default, so a lookup still has an address when the configuration cannot be
// read.
QString ValorConfig(const QString& campo, const QString& padrao)
{
    try {
        TQuorDB db;
        QString v;
        db.getConfig(campo, v);
        v = v.trimmed();
        return v.isEmpty() ? padrao : v;
    } catch (const std::exception&) {
        return padrao;
    }
}

QString SemBarraFinal(QString s)
{
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

// Write callback for libcurl, which passes the WRITEDATA pointer as the last argument; it must
// therefore point to a QByteArray.
size_t GravaMemoria(char* dados, size_t tamanho, size_t n, void* destino)
{
    auto* corpo = static_cast<QByteArray*>(destino);
    const size_t total = tamanho * n;
    // Returning fewer bytes than were offered makes libcurl abort the transfer with an error. With
    // 1,048,000 bytes held, a block of 1,000 would reach 1,049,000 and is refused whole, while a
    // body of exactly 1,048,576 still passes.
    if (corpo->size() + qint64(total) > LimiteResposta) return 0;
    corpo->append(dados, qsizetype(total));
    return total;
}

// Reads a key that must exist: a missing one throws, which makes the whole CNPJ lookup fail. A key
// that is present but null gives an empty string and is accepted.
QString Texto(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    if (v.isUndefined()) throw std::runtime_error(std::string("chave ausente: ") + chave);
    // Fixed notation without decimals keeps numeric codes intact: 1310100 gives "1310100", where
    // the default format would give "1.3101e+06".
    if (v.isDouble()) return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
}

// Parte de um caminho de URL (município, logradouro).
QString ParteUrl(const QString& s)
{
    // Encodes spaces, accents and slashes, so a name stays a single path segment: "São Paulo"
    // becomes "S%C3%A3o%20Paulo". The result is pure ASCII, so the Latin-1 conversion loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(s.trimmed()));
}

// Primeiro endereço de uma resposta do serviço de CEP (objeto ou lista);
// "erro" na resposta ou lista vazia: nada.
bool PrimeiroEndereco(const QByteArray& corpo, QJsonObject& endereco)
{
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &e);
    if (e.error != QJsonParseError::NoError) return false;
    if (doc.isArray()) {
        if (doc.array().isEmpty() || !doc.array().first().isObject()) return false;
        endereco = doc.array().first().toObject();
    } else if (doc.isObject()) {
        endereco = doc.object();
    } else {
        return false;
    }
    // The presence of the key is enough to refuse the reply, whatever its value.
    if (endereco.contains(QStringLiteral("erro"))) return false;
    // One of the two keys must be there, so valid JSON that carries no address is not taken for
    // one.
    return endereco.contains(QStringLiteral("logradouro")) || endereco.contains(QStringLiteral("localidade"));
}

// Consulta de CEP que não achou: o endereço sai vazio.
void LimpaEndereco(TDadosEmpresa& dados)
{
    // Clears just these four fields. The CEP, number and complement stay, so a failed search by
    // CEP does not erase what the caller already had there.
    dados.Logradouro.clear();
    dados.Bairro.clear();
    dados.Municipio.clear();
    dados.UF.clear();
}

// Consultas dos cadastros feitas pela ponte.
class TConsultasPelaPonte final : public IConsultasCadastro {
public:
    void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) override { TDoxTools().ConsultaCNPJ(cnpj, dados); }
    void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) override { TDoxTools().ConsultaCEP(cep, dados); }
    void ConsultaCEP(const QString& municipio, const QString& logradouro, TDadosEmpresa& dados, const QString& bairro,
                     const QString& uf) override
    {
        // The interface takes bairro before uf and after dados, while TDoxTools takes uf before
        // bairro and both before dados. All are QString, so the compiler would not notice a swap.
        TDoxTools().ConsultaCEP(municipio, logradouro, uf, bairro, dados);
    }
};

} // namespace

QString URLConsultaCNPJ()
{
    return SemBarraFinal(ValorConfig(QStringLiteral("URL_CONSULTA_CNPJ"), QStringLiteral("https://receitaws.com.br")));
}

QString URLConsultaCEP()
{
    return SemBarraFinal(ValorConfig(QStringLiteral("URL_CONSULTA_CEP"), QStringLiteral("https://viacep.com.br")));
}

QString URLPaginaReceitaCNPJ()
{
    // Used as a complete page address for the browser, with nothing appended, so trailing slashes
    // are left as configured.
    return ValorConfig(QStringLiteral("URL_RECEITA_CNPJ"),
                       QStringLiteral("https://solucoes.receita.fazenda.gov.br/Servicos/cnpjreva/"
                                      "Cnpjreva_Solicitacao.asp"));
}

void DefineCAConsultas(const QString& arquivoPEM)
{
    // Takes effect from the next HttpsGet. An empty path leaves libcurl with its default
    // certificate store.
    CAConsultas() = arquivoPEM;
}

// Returns true only when the transfer completed and the status is below 400; otherwise erro holds
// the reason. The call blocks until the transfer ends or times out.
bool HttpsGet(const QString& url, QByteArray& corpo, QString& erro)
{
    static std::once_flag uma;
    // Global initialisation has to happen once, before the first handle is created; call_once
    // keeps this true even when two threads make the first request together.
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    corpo.clear();
    erro.clear();
    CURL* h = curl_easy_init();
    if (!h) {
        erro = QStringLiteral("Não foi possível iniciar o cliente HTTP.");
        return false;
    }
    // libcurl writes its error detail here during the transfer, so the buffer must outlive the
    // handle. Starting zeroed lets the code below tell whether a detail was given.
    char msg[CURL_ERROR_SIZE] = {};
    const QByteArray u = url.toUtf8();
    const QByteArray ca = CAConsultas().toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, msg);
    // Keeps libcurl from using signals for timeouts, which would be unsuitable in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Both restrictions are needed: this one covers the initial address and the next covers
    // redirects, so a server cannot move the request to plain HTTP.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate's name to match the host; the option above checks the
    // chain of trust.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Thirty seconds bound the whole operation, redirects included; the fifteen below bound just
    // the connection phase.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &GravaMemoria);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &corpo);
    const CURLcode r = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    if (r != CURLE_OK) {
        erro = QString::fromUtf8(msg[0] ? msg : curl_easy_strerror(r));
        return false;
    }
    // libcurl reports success for HTTP error statuses unless told otherwise, so they are checked
    // here: a 404 gives "HTTP 404". In that case corpo may still hold the body of the error page.
    if (status >= 400) {
        erro = QStringLiteral("HTTP %1").arg(status);
        return false;
    }
    return true;
}

void RegistraConsultasCadastro()
{
    DefineConsultasCadastro(std::make_shared<TConsultasPelaPonte>());
}

// ---------------------------------------------------------------- TDoxTools

void TDoxTools::LimpaDadosEmpresa(TDadosEmpresa& dados)
{
    // Assigning a fresh object resets every field, unlike LimpaEndereco, which touches only part
    // of the address.
    dados = TDadosEmpresa();
}

void TDoxTools::ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados)
{
    // Cleaned into a separate copy before dados is reset, because cnpj is a reference and could
    // point to a field of that same object.
    const QString documento = Tools->LimpaDoc(cnpj);
    LimpaDadosEmpresa(dados);
    try {
        QByteArray corpo;
        QString erro;
        if (!HttpsGet(URLConsultaCNPJ() + QStringLiteral("/v1/cnpj/") + documento, corpo, erro))
            throw std::runtime_error(erro.toStdString());
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson(corpo, &e);
        if (e.error != QJsonParseError::NoError || !doc.isObject()) throw std::runtime_error("resposta sem JSON");
        const QJsonObject o = doc.object();
        // Goes through Texto, so each key requested below must exist in the reply, though its
        // value may be empty. A reply that is valid JSON but carries only an error message
        // therefore ends in the catch.
        auto limpo = [&](const char* chave, int tamanho) { return Tools->LimpaTexto(Texto(o, chave), true, tamanho); };
        dados.Razao = limpo("nome", 60);
        dados.Fantasia = limpo("fantasia", 60);
        dados.Logradouro = limpo("logradouro", 60);
        dados.Numero = limpo("numero", 60);
        dados.Complemento = limpo("complemento", 60);
        dados.Bairro = limpo("bairro", 60);
        const QString cep = Tools->SoNumeros(Texto(o, "cep"), true);
        // The CEP is kept as an integer, so leading zeros are lost: "01310100" is stored as
        // 1310100. Zero stands for no CEP.
        dados.CEP = cep.isEmpty() ? 0 : cep.toInt();
        dados.UF = limpo("uf", 2);
        dados.Municipio = limpo("municipio", 60);
        dados.Telefone = Texto(o, "telefone").trimmed();
        // The day comes first: "27/09/2010" is 27 September 2010.
        const QDate abertura = QDate::fromString(Texto(o, "abertura").trimmed(), QStringLiteral("d/M/yyyy"));
        // An unreadable date counts as a failed lookup and leads to the same notice and browser
        // page as a network error.
        if (!abertura.isValid()) throw std::runtime_error("data de abertura ilegível");
        dados.Abertura = abertura;
        dados.Email = Texto(o, "email").trimmed();
    } catch (const std::exception&) {
        // The specific cause is dropped: every failure shows this same text and then opens the
        // page for a manual query.
        Tools->Aviso(Local(ClasseDoxToolsConsultas, QStringLiteral("ConsultaCNPJ"), __LINE__),
                     QStringLiteral("Não foi possível o carregamento de dados automático!") + QuebraMensagem +
                         QStringLiteral("Você será redirecionado para o site da receita!"));
        Tools->AbreLink(URLPaginaReceitaCNPJ());
    }
}

void TDoxTools::ConsultaCEP(const QString& cep, TDadosEmpresa& dados)
{
    const QString digitos = Tools->SoNumeros(cep, true);
    // An empty CEP resets the whole record, whereas a CEP that is not found clears only the
    // address fields.
    if (digitos.isEmpty()) {
        Tools->Aviso(Local(ClasseDoxToolsConsultas, QStringLiteral("ConsultaCEP"), __LINE__), QStringLiteral("O CEP não pode ser vazio!"));
        LimpaDadosEmpresa(dados);
        return;
    }
    try {
        QByteArray corpo;
        QString erro;
        QJsonObject e;
        // The reply is examined only if the download succeeded, and both kinds of failure end in
        // the same notice.
        if (!HttpsGet(URLConsultaCEP() + QStringLiteral("/ws/") + digitos + QStringLiteral("/json/"), corpo, erro) ||
            !PrimeiroEndereco(corpo, e))
            throw std::runtime_error("não localizado");
        // On success just these four fields change; the CEP is not copied from the reply, so the
        // caller keeps its own value.
        dados.Logradouro = Tools->LimpaTexto(e.value(QStringLiteral("logradouro")).toString(), true, 60);
        dados.Bairro = Tools->LimpaTexto(e.value(QStringLiteral("bairro")).toString(), true, 60);
        dados.Municipio = Tools->LimpaTexto(e.value(QStringLiteral("localidade")).toString(), true, 0);
        dados.UF = e.value(QStringLiteral("uf")).toString().toUpper().left(2);
    } catch (const std::exception&) {
        LimpaEndereco(dados);
        Tools->Aviso(Local(ClasseDoxToolsConsultas, QStringLiteral("ConsultaCEP"), __LINE__), QStringLiteral("Dados não localizados!"));
    }
}

void TDoxTools::ConsultaCEP(const QString& municipio, const QString& logradouro, const QString& uf,
                            const QString& bairro, TDadosEmpresa& dados)
{
    // Computed once, so both notices of this method report the same place.
    const QString local = Local(ClasseDoxToolsConsultas, QStringLiteral("ConsultaCEP"), __LINE__);
    const QString mun = municipio.trimmed();
    const QString lgr = logradouro.trimmed();
    const QString estado = uf.trimmed();
    // The checks run in the order UF, municipality, street, and only the first gap is reported.
    QString falta;
    if (estado.isEmpty())
        falta = QStringLiteral("A UF precisa ser selecionada!");
    else if (mun.isEmpty())
        falta = QStringLiteral("O MUNICIPIO precisa ser selecionado!");
    else if (lgr.isEmpty())
        falta = QStringLiteral("O LOGRADOURO precsia ser preenchido!");
    if (!falta.isEmpty()) {
        Tools->Aviso(local, falta);
        LimpaDadosEmpresa(dados);
        return;
    }
    try {
        QByteArray corpo;
        QString erro;
        QJsonObject e;
        // The service expects state, city and street in this order, as in
        // /ws/SP/S%C3%A3o%20Paulo/Paulista/json/.
        const QString url = URLConsultaCEP() + QStringLiteral("/ws/") + ParteUrl(estado) + QLatin1Char('/') +
                            ParteUrl(mun) + QLatin1Char('/') + ParteUrl(lgr) + QStringLiteral("/json/");
        if (!HttpsGet(url, corpo, erro)) throw std::runtime_error("não localizado");
        // O bairro, quando veio, escolhe entre os endereços achados.
        QJsonParseError pe{};
        const QJsonDocument doc = QJsonDocument::fromJson(corpo, &pe);
        bool achou = false;
        if (pe.error == QJsonParseError::NoError && doc.isArray() && !bairro.trimmed().isEmpty()) {
            // Both sides go through the same accent removal and upper-casing, so differences of
            // case or accent do not prevent a match. The whole name must be equal; a partial one
            // does not count.
            const QString b = Tools->RemoveAcentos(bairro.trimmed()).toUpper();
            for (const QJsonValue& v : doc.array()) {
                const QJsonObject o = v.toObject();
                if (Tools->RemoveAcentos(o.value(QStringLiteral("bairro")).toString()).toUpper() == b) {
                    e = o;
                    achou = true;
                    break;
                }
            }
        }
        // Without a matching bairro the first address of the reply is used, so the result may
        // belong to another district than the one asked for.
        if (!achou && !PrimeiroEndereco(corpo, e)) throw std::runtime_error("não localizado");
        dados.Logradouro = Tools->LimpaTexto(e.value(QStringLiteral("logradouro")).toString(), true, 60);
        dados.Bairro = Tools->LimpaTexto(e.value(QStringLiteral("bairro")).toString(), true, 60);
        dados.Municipio = Tools->LimpaTexto(e.value(QStringLiteral("localidade")).toString(), true, 60);
        dados.UF = e.value(QStringLiteral("uf")).toString().toUpper().left(2);
        const QString cep = Tools->SoNumeros(e.value(QStringLiteral("cep")).toString(), true);
        // Here the CEP is a result of the search, so it is written to dados, unlike in the search
        // by CEP.
        dados.CEP = cep.isEmpty() ? 0 : cep.toInt();
    } catch (const std::exception&) {
        LimpaEndereco(dados);
        // LimpaEndereco leaves the CEP alone, so it is zeroed here to keep an old one from passing
        // as the result.
        dados.CEP = 0;
        Tools->Aviso(local, QStringLiteral("Dados não localizados!"));
    }
}

bool TDoxTools::ValidaCNPJCPF(const QString& documento, bool permiteVazio)
{
    const QString doc = Tools->LimpaDoc(documento);
    if (doc.isEmpty()) return permiteVazio;
    // Length alone picks the rule: 14 characters go to the CNPJ check and every other length to
    // the CPF check, which must therefore reject wrong sizes.
    return doc.size() == 14 ? CNPJEhValido(doc) : CPFEhValido(doc);
}

bool TDoxTools::ValidaIE(const QString& uf, const QString& ie)
{
    const QString i = Tools->LimpaDoc(ie);
    // An empty registration is always invalid here; there is no parameter to allow it, as the
    // other checks have.
    if (i.isEmpty()) return false;
    return IEEhValida(i, uf.trimmed().toUpper());
}

bool TDoxTools::ValidaGTIN(const QString& codigo, bool permiteVazio)
{
    const QString digitos = Tools->SoNumeros(codigo, true);
    if (digitos.isEmpty()) return permiteVazio;
    // An empty result from ValidarGTIN means the code is valid, hence the isEmpty test.
    return ValidarGTIN(digitos).isEmpty();
}

QString TDoxTools::ExtraiChave(const QString& texto)
{
    // The text is cleaned first, so the prefix is looked for in the cleaned form.
    return RetirarPrefixoChave(Tools->LimpaDoc(texto));
}

bool TDoxTools::ValidaChave(const QString& texto, bool seVazio)
{
    const QString chave = ExtraiChave(texto);
    if (chave.isEmpty()) return seVazio;
    // The length is tested first, so ChaveAcessoValida receives only keys of 44 characters.
    return chave.size() == 44 && ChaveAcessoValida(chave);
}

TListaCombo TDoxTools::CarregaComboRegime()
{
    TListaCombo l;
    // Each value repeats the number that starts its text; keep the two in step when changing the
    // list.
    l.Itens = {{QStringLiteral("1 - Simples Nacional"), 1},
               {QStringLiteral("2 - Simples Nacional - Excesso de sublime de receita bruta"), 2},
               {QStringLiteral("3 - Regime Normal"), 3},
               {QStringLiteral("4 - MEI"), 4}};
    l.Inicio = TListaCombo::TInicio::Primeiro;
    return l;
}
