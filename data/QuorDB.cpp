#include "data/QuorDB.h"
#include "data/QuorDBConflitos.h"

#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"

#include "data/FirebirdStatus.h"
#include "data/QuorConfigPapel.h"
#include "data/SenhaBanco.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <mutex>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

// Tipos novos (Firebird 4 em diante) que a biblioteca 3.0 não declara.
constexpr unsigned SqlTimestampTz = 32754;
constexpr unsigned SqlTimeTz = 32756;
constexpr unsigned SqlTimestampTzEx = 32748;
constexpr unsigned SqlTimeTzEx = 32750;
constexpr unsigned SqlDecFloat16 = 32760;
constexpr unsigned SqlDecFloat34 = 32762;
constexpr unsigned SqlInt128 = 32752;

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;

// Dia juliano de 17/11/1858, a data zero do Firebird.
constexpr qint64 JulianoZeroFirebird = 2400001;

const QString ClasseQuorDB = QStringLiteral("TQuorDB");

using TStatus = TStatusFirebird;

// Solta uma interface de referência contada ao sair do escopo.
template <class T>
struct TRef {
    T* p = nullptr;
    TRef() = default;
    explicit TRef(T* x) : p(x) {}
    ~TRef()
    {
        if (p) p->release();
    }
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    T* operator->() const { return p; }
    operator T*() const { return p; }
    void Troca(T* x)
    {
        if (p) p->release();
        p = x;
    }
};

bool ErroDeRede(const std::exception& e)
{
    auto b = dynamic_cast<const EBanco*>(&e);
    if (!b) return false;
    static const qint64 codigos[] = {
        335544721, // network_error
        335544722, // net_connect_err
        335544726, // net_read_err
        335544727, // net_write_err
        335544741, // lost_db_connection
        335544856, // att_shutdown
        335544528, // shutdown
        335545060, // conn_lost (4.0)
    };
    for (qint64 c : codigos) {
        if (b->TemCodigo(c)) return true;
    }
    return false;
}

// Nome válido de tabela/coluna do programa (sem aspas).
bool IdentificadorValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return nome.size() <= 63 && re.match(nome).hasMatch();
}

// Potências de 10 em int64.
int64_t Potencia10(int n)
{
    int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// Reescala um decimal (bruto × 10^escala) para 4 casas, metade para longe do zero.
int64_t ParaEscala4(int64_t bruto, int escala)
{
    const int alvo = -4;
    if (escala == alvo) return bruto;
    if (escala > alvo) return bruto * Potencia10(escala - alvo);
    const int64_t div = Potencia10(alvo - escala);
    int64_t q = bruto / div;
    const int64_t r = bruto % div;
    if (2 * (r < 0 ? -r : r) >= div) q += (bruto < 0 ? -1 : 1);
    return q;
}

QString DecimalParaTexto(int64_t bruto, int escala)
{
    if (escala >= 0) return QString::number(bruto * Potencia10(escala));
    const bool negativo = bruto < 0;
    const uint64_t abs = negativo ? uint64_t(0) - uint64_t(bruto) : uint64_t(bruto);
    const uint64_t div = uint64_t(Potencia10(-escala));
    QString frac = QString::number(abs % div).rightJustified(-escala, QLatin1Char('0'));
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(abs / div) + QLatin1Char('.') + frac;
}

// Lê "123.4500" ou "-0.5" como decimal; nullopt se não for um número simples.
std::optional<TValorBanco> DecimalDeTexto(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(-?)(\\d+)(?:\\.(\\d+))?\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    const QString inteiro = m.captured(2);
    QString frac = m.captured(3);
    if (inteiro.size() + frac.size() > 18) return std::nullopt;
    bool ok = false;
    const int64_t bruto = (inteiro + frac).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return TValorBanco::DeDecimal(m.captured(1).isEmpty() ? bruto : -bruto, -int(frac.size()));
}

// Separa os parâmetros nomeados: cada ":NOME" fora de textos e comentários
// vira "?"; nomes guardados em maiúsculas, na ordem.
void SeparaParametros(const QString& sql, QString& saida, QStringList& nomes)
{
    saida.clear();
    nomes.clear();
    saida.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    auto ehInicioNome = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto ehNome = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int fim = sql.indexOf(c, i + 1);
            const int ate = fim < 0 ? n : fim + 1;
            saida += QStringView(sql).mid(i, ate - i);
            i = ate;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int fim = sql.indexOf(QLatin1Char('\n'), i);
            const int ate = fim < 0 ? n : fim + 1;
            saida += QStringView(sql).mid(i, ate - i);
            i = ate;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int fim = sql.indexOf(QLatin1String("*/"), i + 2);
            const int ate = fim < 0 ? n : fim + 2;
            saida += QStringView(sql).mid(i, ate - i);
            i = ate;
        } else if (c == QLatin1Char(':') && i + 1 < n && ehInicioNome(sql[i + 1])) {
            int j = i + 1;
            while (j < n && ehNome(sql[j])) ++j;
            nomes.append(sql.mid(i + 1, j - i - 1).toUpper());
            saida += QLatin1Char('?');
            i = j;
        } else {
            saida += c;
            ++i;
        }
    }
}

} // namespace

// O SQL de um texto com parâmetros nomeados, já separado: o texto com "?", o
// mesmo em UTF-8 (o que vai ao servidor), os nomes distintos na ordem do
// primeiro uso e, para cada "?", a posição do seu nome entre os distintos.
struct TAnaliseSQL {
    QString preparado;
    QByteArray preparadoUtf8;
    bool vazio = true;
    bool monitoramento = false; // lê as tabelas MON$
    QStringList nomes;
    std::vector<int> indiceDoNome;
};

namespace {

std::shared_ptr<const TAnaliseSQL> AnalisaSQL(const QString& sql)
{
    auto a = std::make_shared<TAnaliseSQL>();
    QStringList ordem; // nome de cada "?", na ordem
    SeparaParametros(sql, a->preparado, ordem);
    a->preparadoUtf8 = a->preparado.toUtf8();
    a->vazio = a->preparado.trimmed().isEmpty();
    a->monitoramento = a->preparado.contains(QLatin1String("MON$"), Qt::CaseInsensitive);
    a->indiceDoNome.reserve(size_t(ordem.size()));
    for (const QString& nome : ordem) {
        int i = int(a->nomes.indexOf(nome));
        if (i < 0) {
            i = int(a->nomes.size());
            a->nomes.append(nome);
        }
        a->indiceDoNome.push_back(i);
    }
    return a;
}

// Os mesmos textos voltam a cada venda, a cada linha gravada: a separação é
// feita uma vez por texto no processo. Chave: o texto exato. Limitada em
// quantidade e em tamanho (textos montados com valores mudam a cada uso);
// passando do limite, começa de novo. Vale entre threads (trava).
constexpr int MaximoAnalisesGuardadas = 2048;
constexpr qsizetype MaximoCaracteresGuardados = 4 * 1024 * 1024;
constexpr qsizetype MaximoTextoGuardado = 64 * 1024;

std::shared_ptr<const TAnaliseSQL> AnaliseDoSQL(const QString& sql)
{
    if (sql.size() > MaximoTextoGuardado) return AnalisaSQL(sql);
    static std::mutex trava;
    static QHash<QString, std::shared_ptr<const TAnaliseSQL>> guardadas;
    static qsizetype caracteres = 0;
    {
        std::lock_guard<std::mutex> g(trava);
        auto it = guardadas.constFind(sql);
        if (it != guardadas.cend()) return *it;
    }
    std::shared_ptr<const TAnaliseSQL> a = AnalisaSQL(sql);
    std::lock_guard<std::mutex> g(trava);
    if (guardadas.size() >= MaximoAnalisesGuardadas || caracteres + sql.size() > MaximoCaracteresGuardados) {
        guardadas.clear();
        caracteres = 0;
    }
    auto it = guardadas.constFind(sql);
    if (it != guardadas.cend()) return *it; // outra thread guardou antes
    guardadas.insert(sql, a);
    caracteres += sql.size();
    return a;
}

ISC_DATE DataFirebird(const QDate& d)
{
    return ISC_DATE(d.toJulianDay() - JulianoZeroFirebird);
}

QDate DataDeFirebird(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + JulianoZeroFirebird);
}

ISC_TIME HoraFirebird(const QTime& t)
{
    return ISC_TIME(qint64(t.msecsSinceStartOfDay()) * 10);
}

QTime HoraDeFirebird(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Normaliza a chave do CONFIG: texto limpo, maiúsculo, até 60 caracteres.
QString NormalizaCampoConfig(const QString& campo)
{
    if (Tools) return Tools->LimpaTexto(campo, true, 60);
    QString t = campo.simplified().toUpper();
    return t.left(60).trimmed();
}

QMutex g_travaParametros;
std::optional<TParametrosConexao> g_parametrosTeste;

QMutex g_travaLog;

} // namespace

// ---------------------------------------------------------------------------
// Parâmetros de conexão

namespace {
TParametrosConexao ParametrosSemSenha()
{
    // Configurações que a função lê (conexão com o banco); encobre o Config global.
    const TConfigPapeis<IConfigBanco> Config;
    TParametrosConexao p;
    if (!Config) return p; // antes do objeto de configuração: os padrões
    p.Tipo = Config->GetTipoConexao();
    p.Servidor = Config->GetIPServidorBanco();
    p.Porta = Config->GetPortaBanco();
    p.LocalBanco = Config->GetLocalBanco();
    p.Usuario = Config->GetUsuarioBanco();
    return p;
}
} // namespace

TParametrosConexao ParametrosConexaoDoConfig()
{
    // Configurações que a função lê (conexão com o banco); encobre o Config global.
    const TConfigPapeis<IConfigBanco> Config;
    TParametrosConexao p = ParametrosSemSenha();
    if (!Config) return p;
    // A senha fica selada nas configurações; decifrada só em memória.
    p.Senha = Config->SenhaBanco();
    return p;
}

TParametrosConexao ParametrosConexao()
{
    {
        QMutexLocker trava(&g_travaParametros);
        if (g_parametrosTeste) return *g_parametrosTeste;
    }
    return ParametrosConexaoDoConfig();
}

void DefineParametrosConexao(std::optional<TParametrosConexao> parametros)
{
    QMutexLocker trava(&g_travaParametros);
    g_parametrosTeste = std::move(parametros);
}

QString TextoConexao(const TParametrosConexao& p)
{
    if (p.Tipo == TTipoConexao::tcEmbarcado) return QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()));
    QString servidor = p.Servidor.trimmed();
    if (servidor.isEmpty()) servidor = QStringLiteral("localhost");
    if (p.Porta > 0) servidor += QLatin1Char('/') + QString::number(p.Porta);
    return servidor + QLatin1Char(':') + p.LocalBanco.trimmed();
}

void LiberaConexoesBanco()
{
    LiberaConexoesOciosas();
}

QString LocalQuorDB(const QString& metodo, int linha)
{
    return Local(ClasseQuorDB, metodo, linha);
}

// ---------------------------------------------------------------------------
// TValorBanco

TValorBanco TValorBanco::DeTexto(const QString& v)
{
    TValorBanco r;
    r.m_tipo = Tipo::Texto;
    r.m_bytes = v.toUtf8();
    return r;
}

TValorBanco TValorBanco::DeInteiro(int64_t v)
{
    TValorBanco r;
    r.m_tipo = Tipo::Inteiro;
    r.m_int = v;
    return r;
}

TValorBanco TValorBanco::DeDecimal(int64_t bruto, int escala)
{
    TValorBanco r;
    r.m_tipo = Tipo::Decimal;
    r.m_int = bruto;
    r.m_escala = escala;
    return r;
}

TValorBanco TValorBanco::DeCurrency(Currency v)
{
    return DeDecimal(v.Bruto(), -4);
}

TValorBanco TValorBanco::DeBooleano(bool v)
{
    TValorBanco r;
    r.m_tipo = Tipo::Booleano;
    r.m_int = v ? 1 : 0;
    return r;
}

TValorBanco TValorBanco::DeData(const QDate& v)
{
    TValorBanco r;
    if (!v.isValid()) return r;
    r.m_tipo = Tipo::Data;
    r.m_int = v.toJulianDay();
    return r;
}

TValorBanco TValorBanco::DeHora(const QTime& v)
{
    TValorBanco r;
    if (!v.isValid()) return r;
    r.m_tipo = Tipo::Hora;
    r.m_int = v.msecsSinceStartOfDay();
    return r;
}

TValorBanco TValorBanco::DeDataHora(const QDateTime& v)
{
    TValorBanco r;
    if (!v.isValid()) return r;
    r.m_tipo = Tipo::DataHora;
    r.m_dataHora = v;
    return r;
}

TValorBanco TValorBanco::DeReal(double v)
{
    TValorBanco r;
    r.m_tipo = Tipo::Real;
    r.m_real = v;
    return r;
}

TValorBanco TValorBanco::DeBinario(const QByteArray& v)
{
    TValorBanco r;
    r.m_tipo = Tipo::Binario;
    r.m_bytes = v;
    return r;
}

QString TValorBanco::AsString() const
{
    switch (m_tipo) {
    case Tipo::Nulo: return {};
    case Tipo::Texto:
    case Tipo::Binario: return QString::fromUtf8(m_bytes);
    case Tipo::Inteiro: return QString::number(m_int);
    case Tipo::Decimal: return DecimalParaTexto(m_int, m_escala);
    case Tipo::Booleano: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Tipo::Data: return AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Tipo::Hora: return AsTime().toString(QStringLiteral("HH:mm:ss"));
    case Tipo::DataHora: return m_dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case Tipo::Real: return QString::number(m_real, 'g', 17);
    }
    return {};
}

int64_t TValorBanco::AsInt64() const
{
    switch (m_tipo) {
    case Tipo::Inteiro:
    case Tipo::Booleano: return m_int;
    case Tipo::Decimal: {
        const int64_t c = ParaEscala4(m_int, m_escala);
        return c >= 0 ? (c + 5000) / 10000 : (c - 5000) / 10000;
    }
    case Tipo::Real: return int64_t(std::llround(m_real));
    case Tipo::Texto: {
        const QString t = QString::fromUtf8(m_bytes).trimmed();
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok) return v;
        if (auto d = DecimalDeTexto(t)) return d->AsInt64();
        return 0;
    }
    default: return 0;
    }
}

int TValorBanco::AsInteger() const
{
    return int(AsInt64());
}

Currency TValorBanco::AsCurrency() const
{
    switch (m_tipo) {
    case Tipo::Inteiro: return Currency::DeBruto(m_int * Currency::Escala);
    case Tipo::Decimal: return Currency::DeBruto(ParaEscala4(m_int, m_escala));
    case Tipo::Real: return Currency::DeDouble(m_real);
    case Tipo::Texto: {
        if (auto d = DecimalDeTexto(QString::fromUtf8(m_bytes))) return d->AsCurrency();
        return Currency();
    }
    default: return Currency();
    }
}

bool TValorBanco::AsBoolean() const
{
    switch (m_tipo) {
    case Tipo::Booleano:
    case Tipo::Inteiro: return m_int != 0;
    case Tipo::Decimal: return m_int != 0;
    case Tipo::Real: return m_real != 0;
    case Tipo::Texto: {
        const QString t = QString::fromUtf8(m_bytes).trimmed().toUpper();
        return t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1") || t == QLatin1String("S");
    }
    default: return false;
    }
}

QDate TValorBanco::AsDate() const
{
    switch (m_tipo) {
    case Tipo::Data: return QDate::fromJulianDay(m_int);
    case Tipo::DataHora: return m_dataHora.date();
    case Tipo::Texto: {
        const QString t = QString::fromUtf8(m_bytes).trimmed();
        QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) d = QDate::fromString(t.left(10), Qt::ISODate);
        return d;
    }
    default: return {};
    }
}

QTime TValorBanco::AsTime() const
{
    switch (m_tipo) {
    case Tipo::Hora: return QTime::fromMSecsSinceStartOfDay(int(m_int));
    case Tipo::DataHora: return m_dataHora.time();
    default: return {};
    }
}

QDateTime TValorBanco::AsDateTime() const
{
    switch (m_tipo) {
    case Tipo::DataHora: return m_dataHora;
    case Tipo::Data: return QDateTime(AsDate(), QTime(0, 0));
    case Tipo::Hora: return QDateTime(QDate(1899, 12, 30), AsTime());
    default: return {};
    }
}

double TValorBanco::AsDouble() const
{
    switch (m_tipo) {
    case Tipo::Real: return m_real;
    case Tipo::Inteiro:
    case Tipo::Booleano: return double(m_int);
    case Tipo::Decimal: return double(m_int) / double(Potencia10(-m_escala));
    case Tipo::Texto: return QString::fromUtf8(m_bytes).trimmed().toDouble();
    default: return 0;
    }
}

QByteArray TValorBanco::AsBytes() const
{
    if (m_tipo == Tipo::Texto || m_tipo == Tipo::Binario) return m_bytes;
    return AsString().toUtf8();
}

// ---------------------------------------------------------------------------
// TCampo

QString TCampo::Nome() const
{
    return m_query->m_campos.value(m_indice);
}

const TValorBanco& TCampo::Valor() const
{
    return m_query->ValorAtual(m_indice);
}

// ---------------------------------------------------------------------------
// TQuorQuery

TQuorQuery::TQuorQuery(TQuorConexao& conexao) : m_conexao(conexao)
{
    m_conexao.Registra(this);
}

TQuorQuery::~TQuorQuery()
{
    SoltaComando();
    m_conexao.Desregistra(this);
}

void TQuorQuery::SetSQL(const QString& sql)
{
    Close();
    if (sql == m_sql) return;
    SoltaComando();
    m_sql = sql;
    m_analise.reset();
}

void TQuorQuery::AddSQL(const QString& linha)
{
    SetSQL(m_sql.isEmpty() ? linha : m_sql + QLatin1Char('\n') + linha);
}

void TQuorQuery::ClearSQL()
{
    SetSQL(QString());
}

// Refaz a lista de parâmetros para o texto atual; um nome que já existia
// leva o seu valor.
void TQuorQuery::Analisa()
{
    if (m_analise) return;
    std::shared_ptr<const TAnaliseSQL> a = AnaliseDoSQL(m_sql);
    std::vector<std::unique_ptr<TParametro>> novos;
    novos.reserve(size_t(a->nomes.size()));
    for (const QString& nome : a->nomes) {
        std::unique_ptr<TParametro> p(new TParametro(nome));
        for (const auto& antigo : m_params) {
            if (antigo->Nome() == nome) p->SetValor(antigo->Valor());
        }
        novos.push_back(std::move(p));
    }
    m_params = std::move(novos);
    m_analise = std::move(a);
}

TParametro* TQuorQuery::FindParam(const QString& nome)
{
    Analisa();
    // Os nomes guardados estão em maiúsculas e sem espaços, e quase sempre
    // chegam assim: acha sem montar outro texto a cada parâmetro.
    for (auto& p : m_params) {
        if (p->Nome() == nome) return p.get();
    }
    const QString chave = nome.trimmed().toUpper();
    if (chave == nome) return nullptr;
    for (auto& p : m_params) {
        if (p->Nome() == chave) return p.get();
    }
    return nullptr;
}

TParametro& TQuorQuery::ParamByName(const QString& nome)
{
    TParametro* p = FindParam(nome);
    if (!p) throw EBanco(QStringLiteral("Parâmetro ") + nome + QStringLiteral(" não encontrado no comando SQL."), {});
    return *p;
}

QStringList TQuorQuery::ParamNames() const
{
    return (m_analise ? m_analise : AnaliseDoSQL(m_sql))->nomes;
}

int TQuorQuery::ParamCount() const
{
    return int((m_analise ? m_analise : AnaliseDoSQL(m_sql))->nomes.size());
}

void TQuorQuery::ClearParams()
{
    for (auto& p : m_params) p->Clear();
}

void TQuorQuery::Close()
{
    m_ativo = false;
    m_linhas.clear();
    PoeCampos({}, {});
    m_linha = 0;
}

void TQuorQuery::PoeCampos(const QStringList& campos, const QHash<QString, int>& indice)
{
    m_campos = campos;
    m_indiceCampos = indice;
}

int64_t TQuorQuery::RowsAffected() const
{
    if (m_afetadasNoServidor && m_comando) {
        m_afetadasNoServidor = false;
        TStatus st;
        const ISC_UINT64 n = m_comando->getAffectedRecords(&st);
        if (!st.Erro()) m_afetadas = int64_t(n);
    }
    return m_afetadas;
}

void TQuorQuery::SoltaComando()
{
    // A conta que ninguém pediu vai com o comando.
    m_afetadasNoServidor = false;
    if (!m_comando) return;
    DevolveComando(m_anexoComando, m_comando, true);
    m_comando = nullptr;
    m_anexoComando = nullptr;
}

bool TQuorQuery::Prepara()
{
    Analisa();
    IAttachment* anexo = m_conexao.Anexo();
    if (m_comando && m_anexoComando == anexo) return true;
    SoltaComando();
    if (m_analise->vazio) throw EBanco(QStringLiteral("O comando SQL está vazio."), {});
    TStatus st;
    bool reaproveitado = false;
    IStatement* cmd = PreparaComando(anexo, m_conexao.Transacao(), m_analise->preparadoUtf8, &reaproveitado);
    m_comando = cmd;
    m_anexoComando = anexo;
    m_tipoComando = cmd->getType(&st);
    st.Verifica();
    if (m_tipoComando == isc_info_sql_stmt_ddl) m_conexao.m_mudouEstrutura = true;
    return reaproveitado;
}

const TValorBanco& TQuorQuery::ValorAtual(int indice) const
{
    static const TValorBanco nulo;
    if (!m_ativo || m_linha < 0 || m_linha >= int(m_linhas.size())) return nulo;
    const auto& linha = m_linhas[size_t(m_linha)];
    if (indice < 0 || indice >= int(linha.size())) return nulo;
    return linha[size_t(indice)];
}

int TQuorQuery::FieldIndex(const QString& nome) const
{
    // Os nomes vêm quase sempre como o banco os devolve (maiúsculas): acha
    // direto, sem percorrer as colunas a cada campo lido.
    auto it = m_indiceCampos.constFind(nome);
    if (it != m_indiceCampos.cend()) return *it;
    const QString chave = nome.trimmed();
    it = m_indiceCampos.constFind(chave.toUpper());
    if (it != m_indiceCampos.cend()) return *it;
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos[i].compare(chave, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

TCampo TQuorQuery::FieldByName(const QString& nome) const
{
    const int i = FieldIndex(nome);
    if (i < 0) throw EBanco(QStringLiteral("Campo ") + nome + QStringLiteral(" não encontrado na consulta."), {});
    return TCampo(this, i);
}

TCampo TQuorQuery::Fields(int indice) const
{
    if (indice < 0 || indice >= m_campos.size())
        throw EBanco(QStringLiteral("Campo de índice ") + QString::number(indice) + QStringLiteral(" não existe na consulta."), {});
    return TCampo(this, indice);
}

void TQuorQuery::Open()
{
    Executa(true);
}

void TQuorQuery::ExecSQL()
{
    Executa(false);
}

void TQuorQuery::ExecSQLRelativo()
{
    ExecutaRelativo(false);
}

void TQuorQuery::OpenRelativo()
{
    ExecutaRelativo(true);
}

namespace {
std::atomic<int> g_esperaTravaMs{0};
constexpr int EsperaTravaPadraoMs = 10000;
} // namespace

int LimiteEsperaTravaMs()
{
    const int ms = g_esperaTravaMs.load();
    return ms > 0 ? ms : EsperaTravaPadraoMs;
}

void DefineLimiteEsperaTravaMs(int ms)
{
    g_esperaTravaMs.store(ms);
}

void TQuorQuery::ExecutaRelativo(bool abrir)
{
    // A transação é read committed: repetido depois que a outra confirma, o
    // comando parte do valor já gravado por ela, e nada se perde. Um comando
    // que falha é desfeito sozinho pelo Firebird, sem levar a transação.
    QElapsedTimer relogio;
    relogio.start();
    int pausa = 2;
    for (;;) {
        try {
            Executa(abrir);
            return;
        } catch (const std::exception& e) {
            if (!TQuorDB::ConflitoDeBloqueio(e) || relogio.elapsed() >= LimiteEsperaTravaMs()) throw;
        }
        QThread::msleep(ulong(pausa + QRandomGenerator::global()->bounded(pausa + 1)));
        pausa = std::min(pausa * 2, 40);
    }
}

namespace {

// Lê um BLOB inteiro.
QByteArray LeBlob(IAttachment* anexo, ITransaction* tx, ISC_QUAD* id)
{
    TStatus st;
    IBlob* blob = anexo->openBlob(&st, tx, id, 0, nullptr);
    st.Verifica();
    QByteArray dados;
    char pedaco[32768];
    for (;;) {
        unsigned lidos = 0;
        const int r = blob->getSegment(&st, sizeof(pedaco), pedaco, &lidos);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            dados.append(pedaco, int(lidos));
            continue;
        }
        break;
    }
    if (st.Erro()) {
        QList<qint64> codigos;
        const QString texto = TextoErroFirebird(&st, &codigos);
        blob->release();
        throw EBanco(texto, codigos);
    }
    blob->close(&st);
    if (st.Erro()) blob->release();
    return dados;
}

ISC_QUAD GravaBlob(IAttachment* anexo, ITransaction* tx, const QByteArray& dados)
{
    TStatus st;
    ISC_QUAD id{};
    IBlob* blob = anexo->createBlob(&st, tx, &id, 0, nullptr);
    st.Verifica();
    int pos = 0;
    while (pos < dados.size() && !st.Erro()) {
        const int n = qMin(32000, int(dados.size()) - pos);
        blob->putSegment(&st, unsigned(n), dados.constData() + pos);
        pos += n;
    }
    if (!st.Erro()) blob->close(&st);
    if (st.Erro()) {
        QList<qint64> codigos;
        const QString texto = TextoErroFirebird(&st, &codigos);
        TStatus st2;
        blob->cancel(&st2);
        if (st2.Erro()) blob->release();
        throw EBanco(texto, codigos);
    }
    return id;
}

// Um BLOB pequeno vai como texto na própria mensagem do comando, e o servidor
// grava o BLOB com ele: sem isso, cada um custa três idas ao servidor (criar,
// escrever, fechar) antes do comando. O texto vai a BLOB de texto em UTF8 (o
// do banco), os bytes a BLOB binário; um valor grande (ou o que passaria da
// metade da mensagem, com os outros) e qualquer outra combinação seguem pelo
// BLOB criado antes.
bool BlobNoComando(IMessageMetadata& entrada, unsigned i, const TValorBanco& v, int& noComando)
{
    constexpr int LimiteNoComando = 32000;
    const int tamanho = int(v.Bytes().size());
    if (noComando + tamanho > LimiteNoComando) return false;
    TStatus st;
    const int subtipo = entrada.getSubType(&st, i);
    const unsigned charset = entrada.getCharSet(&st, i);
    if (st.Erro()) return false;
    const bool cabe = v.TipoValor() == TValorBanco::Tipo::Texto ? subtipo == isc_blob_text && charset == CharsetUtf8
                                                                 : subtipo == isc_blob_untyped;
    if (cabe) noComando += tamanho;
    return cabe;
}

// Onde e como está um campo na mensagem de saída (lido dos metadados uma
// vez por execução, não a cada linha).
struct TColunaSaida {
    unsigned nulo = 0;
    unsigned tipo = 0;
    unsigned off = 0;
    unsigned tam = 0;
    int escala = 0;
    unsigned charset = 0;
    int subtipo = 0;
};

std::vector<TColunaSaida> ColunasSaida(IMessageMetadata* meta, unsigned n)
{
    TStatus st;
    std::vector<TColunaSaida> colunas(n);
    for (unsigned i = 0; i < n; ++i) {
        TColunaSaida& c = colunas[i];
        c.nulo = meta->getNullOffset(&st, i);
        c.tipo = meta->getType(&st, i) & ~1u;
        c.off = meta->getOffset(&st, i);
        c.tam = meta->getLength(&st, i);
        c.escala = meta->getScale(&st, i);
        c.charset = meta->getCharSet(&st, i);
        c.subtipo = meta->getSubType(&st, i);
    }
    return colunas;
}

// Converte um campo da mensagem de saída.
TValorBanco LeCampo(const TColunaSaida& c, const unsigned char* buf, IAttachment* anexo, ITransaction* tx)
{
    if (*reinterpret_cast<const short*>(buf + c.nulo)) return TValorBanco();
    const unsigned tipo = c.tipo;
    const int escala = c.escala;
    const unsigned charset = c.charset;
    const unsigned char* p = buf + c.off;
    switch (tipo) {
    case SQL_TEXT: {
        const unsigned tam = c.tam;
        QByteArray b(reinterpret_cast<const char*>(p), int(tam));
        if (charset == CharsetOctets) return TValorBanco::DeBinario(b);
        int fim = b.size();
        while (fim > 0 && b[fim - 1] == ' ') --fim;
        b.truncate(fim);
        return TValorBanco::DeTexto(QString::fromUtf8(b));
    }
    case SQL_VARYING: {
        uint16_t tam = 0;
        std::memcpy(&tam, p, 2);
        QByteArray b(reinterpret_cast<const char*>(p + 2), int(tam));
        if (charset == CharsetOctets) return TValorBanco::DeBinario(b);
        const QString texto = QString::fromUtf8(b);
        return TValorBanco::DeTexto(texto);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        int64_t v = 0;
        if (tipo == SQL_SHORT) {
            int16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else if (tipo == SQL_LONG) {
            int32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        } else {
            std::memcpy(&v, p, 8);
        }
        if (escala < 0) return TValorBanco::DeDecimal(v, escala);
        return TValorBanco::DeInteiro(v);
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return TValorBanco::DeReal(f);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, p, 8);
        return TValorBanco::DeReal(d);
    }
    case SQL_BOOLEAN: return TValorBanco::DeBooleano(*p != 0);
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, 4);
        return TValorBanco::DeData(DataDeFirebird(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, 4);
        return TValorBanco::DeHora(HoraDeFirebird(t));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, 8);
        return TValorBanco::DeDataHora(QDateTime(DataDeFirebird(ts.timestamp_date), HoraDeFirebird(ts.timestamp_time)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof(id));
        const QByteArray dados = LeBlob(anexo, tx, &id);
        if (c.subtipo == 1 && charset != CharsetOctets) return TValorBanco::DeTexto(QString::fromUtf8(dados));
        return TValorBanco::DeBinario(dados);
    }
    case SQL_NULL: return TValorBanco();
    default: break;
    }
    return TValorBanco();
}

// Metadados de saída com os tipos novos trocados por tipos que lemos.
// Os nomes das colunas da saída de um comando preparado e o índice deles
// (em maiúsculas), guardados com o comando.
struct TColunasDoComando {
    QStringList nomes;
    QHash<QString, int> indice;
};

std::atomic<quint64> g_colunasLidas{0};

IMessageMetadata* MetadadosSaida(IStatement* cmd)
{
    TStatus st;
    TRef<IMessageMetadata> meta(cmd->getOutputMetadata(&st));
    st.Verifica();
    const unsigned n = meta->getCount(&st);
    bool trocar = false;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned t = meta->getType(&st, i) & ~1u;
        trocar = trocar || t == SqlInt128 || t == SqlDecFloat16 || t == SqlDecFloat34 || t == SqlTimestampTz ||
                 t == SqlTimestampTzEx || t == SqlTimeTz || t == SqlTimeTzEx;
    }
    if (!trocar) {
        IMessageMetadata* r = meta.p;
        meta.p = nullptr;
        return r;
    }
    TRef<IMetadataBuilder> b(meta->getBuilder(&st));
    st.Verifica();
    for (unsigned i = 0; i < n; ++i) {
        const unsigned t = meta->getType(&st, i) & ~1u;
        if (t == SqlInt128 || t == SqlDecFloat16 || t == SqlDecFloat34) {
            b->setType(&st, i, SQL_VARYING | 1);
            b->setLength(&st, i, 64);
            b->setCharSet(&st, i, 2);
            b->setScale(&st, i, 0);
        } else if (t == SqlTimestampTz || t == SqlTimestampTzEx) {
            b->setType(&st, i, SQL_TIMESTAMP | 1);
        } else if (t == SqlTimeTz || t == SqlTimeTzEx) {
            b->setType(&st, i, SQL_TYPE_TIME | 1);
        }
    }
    IMessageMetadata* r = b->getMetadata(&st);
    st.Verifica();
    return r;
}

} // namespace

void TQuorQuery::Executa(bool abrir)
{
    Q_UNUSED(abrir);
    Close();
    // As tabelas de monitoramento são lidas uma vez por transação, e a da
    // leitura vive com o anexo: quem está vivo no banco (as posses, as
    // estações) sairia de uma foto velha.
    if (m_conexao.SoLeitura() && m_sql.contains(QLatin1String("MON$"), Qt::CaseInsensitive))
        throw EQuor(QStringLiteral("As tabelas de monitoramento do banco (MON$) não são lidas numa conexão só de "
                                   "leitura: o comando não foi executado."));
    // Um comando que falha não volta ao guardado; menos o que não abre cursor
    // e esbarrou numa linha presa por outra estação (o estoque do mesmo
    // produto vendido em dois caixas): ele segue bom, e a nova tentativa o
    // usa sem outra preparação no servidor.
    auto descarta = [this](const std::exception& e) {
        m_linhas.clear();
        if (m_comando) {
            bool reaproveita = false;
            const auto* banco = dynamic_cast<const EBanco*>(&e);
            if (banco && banco->EhConflito()) {
                TStatus st;
                const unsigned flags = m_comando->getFlags(&st);
                reaproveita = !st.Erro() && !(flags & IStatement::FLAG_HAS_CURSOR);
            }
            DevolveComando(m_anexoComando, m_comando, reaproveita);
            m_comando = nullptr;
            m_anexoComando = nullptr;
        }
        m_conexao.MarcaErro(e);
    };
    bool jaPreparado = false;
    try {
        jaPreparado = Prepara();
        ExecutaUmaVez();
        return;
    } catch (const std::exception& e) {
        descarta(e);
        // O anexo reaproveitado da leitura que não respondeu: a mesma leitura
        // num outro (até um novo, cuja falha sobe como sempre).
        if (m_conexao.LargaAnexoQueNaoRespondeu(e))
            for (;;) {
                try {
                    Prepara();
                    ExecutaUmaVez();
                    return;
                } catch (const std::exception& e2) {
                    descarta(e2);
                    if (!m_conexao.LargaAnexoQueNaoRespondeu(e2)) throw;
                }
            }
        // Um comando preparado antes pode ter a estrutura de antes de outra
        // estação mudar a tabela (coluna alargada, por exemplo): a falha dele
        // (que o Firebird desfaz sozinho) leva a uma nova preparação e a uma
        // nova tentativa. Conflito de linha e queda de conexão sobem direto.
        const auto* banco = dynamic_cast<const EBanco*>(&e);
        if (!jaPreparado || !banco || banco->Codigos().isEmpty() || banco->EhConflito() || ErroDeRede(e)) throw;
    }
    try {
        Prepara();
        ExecutaUmaVez();
    } catch (const std::exception& e) {
        descarta(e);
        throw;
    }
}

quint64 ColunasLidas()
{
    return g_colunasLidas.load(std::memory_order_relaxed);
}

void TQuorQuery::ExecutaUmaVez()
{
    IAttachment* anexo = m_conexao.Anexo();
    ITransaction* tx = m_conexao.Transacao();
    ContaComandoExecutado();
    if (m_analise->monitoramento) ContaConsultaAoMonitoramento();
    m_afetadasNoServidor = false;
    m_afetadas = 0;
    TStatus st;

    // Entrada: um campo por "?", com o tipo do valor dado (o servidor converte).
    TRef<IMessageMetadata> entrada(m_comando->getInputMetadata(&st));
    st.Verifica();
    const unsigned nEntrada = entrada->getCount(&st);
    if (nEntrada != unsigned(m_analise->indiceDoNome.size()))
        throw EBanco(QStringLiteral("O comando SQL tem parâmetros que não são nomeados (\"?\")."), {});
    QByteArray bufEntrada;
    if (nEntrada > 0) {
        std::vector<const TValorBanco*> valores;
        valores.reserve(nEntrada);
        for (int i : m_analise->indiceDoNome) valores.push_back(&m_params[size_t(i)]->Valor());
        TRef<IMetadataBuilder> b(entrada->getBuilder(&st));
        st.Verifica();
        // Bytes dos BLOBs que seguem como texto na mensagem do comando.
        int noComando = 0;
        // Tipos de tamanho fixo, sem subtipo nem escala; aceitam nulo.
        auto fixo = [&](unsigned i, unsigned tipo, unsigned tamanho) {
            b->setType(&st, i, tipo | 1);
            b->setSubType(&st, i, 0);
            b->setScale(&st, i, 0);
            b->setLength(&st, i, tamanho);
        };
        for (unsigned i = 0; i < nEntrada; ++i) {
            const TValorBanco& v = *valores[i];
            const unsigned descrito = entrada->getType(&st, i) & ~1u;
            switch (v.TipoValor()) {
            case TValorBanco::Tipo::Nulo:
                b->setType(&st, i, descrito | 1);
                break;
            case TValorBanco::Tipo::Texto:
            case TValorBanco::Tipo::Binario:
                if (descrito == SQL_BLOB && !BlobNoComando(*entrada, i, v, noComando)) {
                    b->setType(&st, i, SQL_BLOB | 1);
                } else {
                    b->setType(&st, i, SQL_VARYING | 1);
                    b->setSubType(&st, i, 0);
                    b->setScale(&st, i, 0);
                    b->setCharSet(&st, i, v.TipoValor() == TValorBanco::Tipo::Texto ? CharsetUtf8 : CharsetOctets);
                    b->setLength(&st, i, unsigned(qMax(1, int(v.Bytes().size()))));
                }
                break;
            case TValorBanco::Tipo::Inteiro:
            case TValorBanco::Tipo::Decimal:
                b->setType(&st, i, SQL_INT64 | 1);
                b->setSubType(&st, i, 0);
                b->setLength(&st, i, 8);
                b->setScale(&st, i, v.TipoValor() == TValorBanco::Tipo::Decimal ? v.Escala() : 0);
                break;
            case TValorBanco::Tipo::Booleano:
                fixo(i, SQL_BOOLEAN, 1);
                break;
            case TValorBanco::Tipo::Data:
                fixo(i, SQL_TYPE_DATE, 4);
                break;
            case TValorBanco::Tipo::Hora:
                fixo(i, SQL_TYPE_TIME, 4);
                break;
            case TValorBanco::Tipo::DataHora:
                fixo(i, SQL_TIMESTAMP, 8);
                break;
            case TValorBanco::Tipo::Real:
                fixo(i, SQL_DOUBLE, 8);
                break;
            }
            st.Verifica();
        }
        entrada.Troca(b->getMetadata(&st));
        st.Verifica();
        bufEntrada.fill(0, int(entrada->getMessageLength(&st)));
        unsigned char* buf = reinterpret_cast<unsigned char*>(bufEntrada.data());
        for (unsigned i = 0; i < nEntrada; ++i) {
            const TValorBanco& v = *valores[i];
            const unsigned off = entrada->getOffset(&st, i);
            const unsigned offNulo = entrada->getNullOffset(&st, i);
            const unsigned tipo = entrada->getType(&st, i) & ~1u;
            short nulo = v.IsNull() ? -1 : 0;
            std::memcpy(buf + offNulo, &nulo, sizeof(nulo));
            if (v.IsNull()) continue;
            unsigned char* p = buf + off;
            switch (v.TipoValor()) {
            case TValorBanco::Tipo::Texto:
            case TValorBanco::Tipo::Binario:
                if (tipo == SQL_BLOB) {
                    const ISC_QUAD id = GravaBlob(anexo, tx, v.Bytes());
                    std::memcpy(p, &id, sizeof(id));
                } else {
                    if (v.Bytes().size() > 32765)
                        throw EBanco(QStringLiteral("Texto grande demais para o parâmetro ") + m_analise->nomes[m_analise->indiceDoNome[i]] + QLatin1Char('.'), {});
                    const uint16_t tam = uint16_t(v.Bytes().size());
                    std::memcpy(p, &tam, 2);
                    std::memcpy(p + 2, v.Bytes().constData(), tam);
                }
                break;
            case TValorBanco::Tipo::Inteiro:
            case TValorBanco::Tipo::Decimal: {
                const int64_t x = v.Inteiro();
                std::memcpy(p, &x, 8);
                break;
            }
            case TValorBanco::Tipo::Booleano: *p = v.Inteiro() ? 1 : 0; break;
            case TValorBanco::Tipo::Data: {
                const ISC_DATE d = DataFirebird(v.AsDate());
                std::memcpy(p, &d, 4);
                break;
            }
            case TValorBanco::Tipo::Hora: {
                const ISC_TIME t = HoraFirebird(v.AsTime());
                std::memcpy(p, &t, 4);
                break;
            }
            case TValorBanco::Tipo::DataHora: {
                ISC_TIMESTAMP ts;
                ts.timestamp_date = DataFirebird(v.AsDateTime().date());
                ts.timestamp_time = HoraFirebird(v.AsDateTime().time());
                std::memcpy(p, &ts, 8);
                break;
            }
            case TValorBanco::Tipo::Real: {
                const double d = v.Real();
                std::memcpy(p, &d, 8);
                break;
            }
            case TValorBanco::Tipo::Nulo: break;
            }
        }
    }

    // Saída.
    TRef<IMessageMetadata> saida(MetadadosSaida(m_comando));
    const unsigned nSaida = saida->getCount(&st);
    st.Verifica();
    // Os nomes das colunas são os da preparação: lidos (e indexados) uma vez
    // por comando, que os guarda para as próximas consultas do mesmo texto.
    auto nomes = std::static_pointer_cast<const TColunasDoComando>(DadosDoComando(m_anexoComando, m_comando));
    if (!nomes || nomes->nomes.size() != qsizetype(nSaida)) {
        auto lidas = std::make_shared<TColunasDoComando>();
        for (unsigned i = 0; i < nSaida; ++i) {
            QString nome = QString::fromUtf8(saida->getAlias(&st, i));
            if (nome.isEmpty()) nome = QString::fromUtf8(saida->getField(&st, i));
            lidas->nomes.append(nome.trimmed());
        }
        st.Verifica();
        // Nome repetido (junções com "*"): vale a primeira coluna, como na busca.
        for (qsizetype i = lidas->nomes.size() - 1; i >= 0; --i) lidas->indice.insert(lidas->nomes[i].toUpper(), int(i));
        g_colunasLidas.fetch_add(1, std::memory_order_relaxed);
        GuardaDadosDoComando(m_anexoComando, m_comando, lidas);
        nomes = std::move(lidas);
    }
    QByteArray bufSaida;
    if (nSaida > 0) bufSaida.fill(0, int(saida->getMessageLength(&st)));
    unsigned char* out = reinterpret_cast<unsigned char*>(bufSaida.data());
    std::vector<TColunaSaida> colunas;
    auto guardaLinha = [&]() {
        if (colunas.size() != nSaida) colunas = ColunasSaida(saida, nSaida);
        std::vector<TValorBanco> linha;
        linha.reserve(nSaida);
        for (const TColunaSaida& c : colunas) linha.push_back(LeCampo(c, out, anexo, tx));
        m_linhas.push_back(std::move(linha));
    };

    const unsigned flags = m_comando->getFlags(&st);
    st.Verifica();
    void* inBuf = nEntrada > 0 ? bufEntrada.data() : nullptr;
    if (flags & IStatement::FLAG_HAS_CURSOR) {
        IResultSet* rs = m_comando->openCursor(&st, tx, nEntrada > 0 ? entrada.p : nullptr, inBuf, saida, 0);
        st.Verifica();
        try {
            int r;
            while ((r = rs->fetchNext(&st, out)) == IStatus::RESULT_OK) guardaLinha();
            st.Verifica();
        } catch (...) {
            rs->release();
            throw;
        }
        rs->close(&st);
        if (st.Erro()) {
            rs->release();
            st.Verifica();
        }
        // Um comando com RETURNING que não achou linha devolve uma linha de NULLs.
        const bool dml = m_tipoComando == isc_info_sql_stmt_insert || m_tipoComando == isc_info_sql_stmt_update ||
                         m_tipoComando == isc_info_sql_stmt_delete || m_tipoComando == isc_info_sql_stmt_exec_procedure;
        if (dml && m_linhas.empty() && nSaida > 0) m_linhas.emplace_back(nSaida);
    } else {
        m_comando->execute(&st, tx, nEntrada > 0 ? entrada.p : nullptr, inBuf, nSaida > 0 ? saida.p : nullptr,
                           nSaida > 0 ? out : nullptr);
        st.Verifica();
        if (nSaida > 0) guardaLinha();
    }
    if (m_tipoComando == isc_info_sql_stmt_insert || m_tipoComando == isc_info_sql_stmt_update ||
        m_tipoComando == isc_info_sql_stmt_delete || m_tipoComando == isc_info_sql_stmt_exec_procedure) {
        m_afetadasNoServidor = true;
    } else if (m_tipoComando == isc_info_sql_stmt_select || m_tipoComando == isc_info_sql_stmt_select_for_upd) {
        m_afetadas = int64_t(m_linhas.size());
    }
    PoeCampos(nomes->nomes, nomes->indice);
    // O anexo respondeu a um comando desta conexão.
    m_conexao.m_anexoPorConfirmar = false;
    m_ativo = true;
    m_linha = 0;
}

// ---------------------------------------------------------------------------
// TQuorConexao

TQuorConexao::TQuorConexao(TParametrosConexao parametros, bool soLeitura)
    : m_parametros(std::move(parametros)), m_leitura(soLeitura)
{
}

TQuorConexao::~TQuorConexao()
{
    try {
        Disconnect();
    } catch (...) {
    }
}

void TQuorConexao::Desregistra(TQuorQuery* q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

uint64_t TQuorConexao::ProximaIdentidade()
{
    static std::atomic<uint64_t> proxima{0};
    return ++proxima;
}

void TQuorConexao::MarcaErro(const std::exception& e)
{
    if (ErroDeRede(e)) m_saudavel = false;
    // A transação de leitura guardada que o servidor já não conhece (o
    // anexo foi derrubado por fora): o anexo sai com ela.
    if (m_leitura) {
        const auto* banco = dynamic_cast<const EBanco*>(&e);
        if (banco && (banco->TemCodigo(isc_bad_trans_handle) || banco->TemCodigo(isc_att_shutdown)))
            m_saudavel = false;
    }
}

namespace {
QByteArray BlocoTransacao()
{
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_nowait};
    return QByteArray(reinterpret_cast<const char*>(tpb), sizeof(tpb));
}
} // namespace

namespace {
// Todo comando que não começa por uma palavra de consulta ou de escrita de
// linhas conta como estrutura.
bool PodeMudarEstrutura(const QString& sql)
{
    static const QRegularExpression linhas(
        QStringLiteral("^(?:\\s|--[^\\n]*\\n|/\\*.*?\\*/)*(SELECT|INSERT|UPDATE|DELETE|MERGE|WITH)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return !linhas.match(sql).hasMatch();
}
} // namespace

void TQuorConexao::DefineErroSenha(const QString& mensagem, const QString& detalhe)
{
    m_erroSenha = mensagem;
    m_detalheErroSenha = detalhe;
}

void TQuorConexao::Connect()
{
    if (m_anexo) return;
    if (!m_erroSenha.isEmpty()) throw EQuor(m_erroSenha);
    if (!m_acesso) {
        m_acesso = std::make_unique<TAcessoBanco>();
        m_acesso->Banco = TextoConexao(m_parametros);
        m_acesso->Usuario = m_parametros.Usuario;
        m_acesso->Embarcado = m_parametros.Tipo == TTipoConexao::tcEmbarcado;
        // O motor embarcado não confere senha: ela só vai para um servidor.
        if (!m_acesso->Embarcado) m_acesso->Senha = m_parametros.Senha;
    }
    static const QByteArray tpb = BlocoTransacao();
    for (;;) {
        bool reaproveitado = false;
        IAttachment* anexo = PegaAnexo(*m_acesso, reaproveitado);
        const auto usa = [this, anexo](ITransaction* tx) {
            m_anexo = anexo;
            m_transacao = tx;
            ++m_transacoes;
            m_desfazerPedido = false;
            m_saudavel = true;
        };
        if (m_leitura) {
            // A leitura guardada com o anexo, sem conferir antes que um anexo
            // reaproveitado vive: quando não responde ao primeiro comando, a
            // leitura vai a outro.
            ITransaction* tx = nullptr;
            try {
                tx = TransacaoDeLeitura(anexo);
            } catch (const EBanco&) {
                FechaAnexo(anexo);
                if (!reaproveitado) throw;
                continue;
            }
            usa(tx);
            m_anexoPorConfirmar = reaproveitado;
            return;
        }
        // A transação é aberta já: confirma que um anexo reaproveitado ainda vive.
        TStatus st;
        ITransaction* tx = anexo->startTransaction(&st, unsigned(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
        if (!st.Erro()) {
            ContaTransacaoIniciada();
            usa(tx);
            return;
        }
        FechaAnexo(anexo);
        if (!reaproveitado) st.Verifica();
    }
}

IAttachment* TQuorConexao::Anexo()
{
    Connect();
    return m_anexo;
}

ITransaction* TQuorConexao::Transacao()
{
    Connect();
    if (!m_transacao && m_leitura) {
        try {
            m_transacao = TransacaoDeLeitura(m_anexo);
        } catch (const EBanco& e) {
            MarcaErro(e);
            throw;
        }
        ++m_transacoes;
        m_desfazerPedido = false;
    }
    if (!m_transacao) {
        static const QByteArray tpb = BlocoTransacao();
        TStatus st;
        ITransaction* tx = m_anexo->startTransaction(&st, unsigned(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
        if (st.Erro()) {
            QList<qint64> codigos;
            const QString texto = TextoErroFirebird(&st, &codigos);
            EBanco erro(texto, codigos);
            MarcaErro(erro);
            throw erro;
        }
        ContaTransacaoIniciada();
        m_transacao = tx;
        ++m_transacoes;
        m_desfazerPedido = false;
    }
    return m_transacao;
}

void TQuorConexao::FimDaTransacao()
{
    // Comandos preparados por outros objetos enquanto a estrutura mudava
    // nesta transação ainda teriam a de antes.
    if (!m_mudouEstrutura) return;
    m_mudouEstrutura = false;
    LiberaComandosGuardados();
}

namespace {

// A transação emprestada: quem a recebeu tentou encerrá-la.
[[noreturn]] void LancaTransacaoEmprestada(const QString& operacao)
{
    throw EQuor(QStringLiteral("A transação deste banco é de quem a emprestou: só ele pode %1.").arg(operacao));
}

} // namespace

void TQuorConexao::Commit()
{
    // Com um escopo TTransacao aberto a transação é dele: quem recebeu a
    // conexão não a confirma pelas costas do escopo. Um passo do próprio
    // dono confirma pelo escopo (TTransacao::Confirma), que confere que a
    // transação confirmada é a que ele começou.
    if (Emprestada()) LancaTransacaoEmprestada(QStringLiteral("confirmá-la"));
    // Sem transação, o que devia ser confirmado já se perdeu (desfeito por
    // outro, ou a conexão caiu): confirmar em silêncio diria que foi gravado.
    if (!m_transacao)
        throw EQuor(QStringLiteral("Não há transação aberta para confirmar: o que seria gravado já foi desfeito. "
                                   "Nada foi gravado."));
    ConfirmaAberta();
}

void TQuorConexao::ConfirmaAberta()
{
    if (!m_transacao) return;
    if (m_leitura) {
        // A leitura termina aqui; a transação fica com o anexo.
        m_transacao = nullptr;
        m_desfazerPedido = false;
        return;
    }
    TStatus st;
    m_transacao->commit(&st);
    if (st.Erro()) {
        QList<qint64> codigos;
        const QString texto = TextoErroFirebird(&st, &codigos);
        EBanco erro(texto, codigos);
        MarcaErro(erro);
        throw erro;
    }
    ContaTransacaoConfirmada();
    m_transacao = nullptr;
    m_desfazerPedido = false;
    FimDaTransacao();
}

void TQuorConexao::Rollback()
{
    if (Emprestada()) LancaTransacaoEmprestada(QStringLiteral("desfazê-la"));
    if (!m_transacao) throw EQuor(QStringLiteral("Não há transação aberta para desfazer."));
    DesfazAberta();
}

void TQuorConexao::DesfazAberta()
{
    if (!m_transacao) return;
    ++m_desfeitas;
    m_desfazerPedido = false;
    if (m_leitura) {
        m_transacao = nullptr;
        return;
    }
    TStatus st;
    m_transacao->rollback(&st);
    if (st.Erro()) {
        // Sem como desfazer (conexão perdida): a transação morre com o anexo.
        QList<qint64> codigos;
        const QString texto = TextoErroFirebird(&st, &codigos);
        m_transacao->release();
        m_transacao = nullptr;
        m_saudavel = false;
        FimDaTransacao();
        throw EBanco(texto, codigos);
    }
    m_transacao = nullptr;
    FimDaTransacao();
}

bool TQuorConexao::LargaAnexoQueNaoRespondeu(const std::exception& e)
{
    if (!m_leitura || !m_anexoPorConfirmar || !m_anexo) return false;
    m_anexoPorConfirmar = false;
    const auto* banco = dynamic_cast<const EBanco*>(&e);
    if (!ErroDeRede(e) && !(banco && banco->TemCodigo(isc_bad_trans_handle))) return false;
    // Nenhum comando desta conexão respondeu neste anexo: não há resultado
    // dele a guardar, só os comandos preparados nele a soltar.
    for (TQuorQuery* q : m_queries) q->SoltaComando();
    m_transacao = nullptr;
    IAttachment* anexo = m_anexo;
    m_anexo = nullptr;
    DevolveAnexo(*m_acesso, anexo, false);
    return true;
}

void TQuorConexao::Disconnect()
{
    for (TQuorQuery* q : m_queries) {
        q->Close();
        q->SoltaComando();
    }
    if (!m_anexo) return;
    try {
        DesfazAberta();
    } catch (...) {
        m_saudavel = false;
    }
    IAttachment* anexo = m_anexo;
    m_anexo = nullptr;
    DevolveAnexo(*m_acesso, anexo, m_saudavel);
}

void TQuorConexao::ExecuteDirect(const QString& sql)
{
    // Estrutura, ou um COMMIT no texto que encerraria a transação guardada.
    if (m_leitura)
        throw EQuor(QStringLiteral("Esta conexão só lê o banco de dados: o comando não foi executado."));
    ITransaction* tx = Transacao();
    // Estrutura (DDL, ou um bloco que pode fazê-la): os comandos guardados do
    // processo prendem as tabelas e teriam as colunas de antes.
    if (PodeMudarEstrutura(sql)) {
        m_mudouEstrutura = true;
        LiberaComandosGuardados();
    }
    TStatus st;
    const QByteArray texto = sql.toUtf8();
    ContaComandoExecutado();
    ITransaction* r = m_anexo->execute(&st, tx, unsigned(texto.size()), texto.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    if (st.Erro()) {
        QList<qint64> codigos;
        const QString msg = TextoErroFirebird(&st, &codigos);
        EBanco erro(msg, codigos);
        MarcaErro(erro);
        throw erro;
    }
    // Um COMMIT ou ROLLBACK no texto encerra a transação por fora: o escopo
    // dono vê, no Confirma, que a transação dele terminou sem ele.
    m_transacao = r;
    if (!m_transacao) m_desfazerPedido = false;
}

// ---------------------------------------------------------------------------
// TQuorDB

struct TQuorDB::TCriacao {
    TParametrosConexao Parametros;
    QString Erro;
    QString Detalhe;
};

namespace {
TQuorDB::TCriacao ParametrosDeCriacao()
{
    TQuorDB::TCriacao c;
    try {
        c.Parametros = ParametrosConexao();
    } catch (const std::exception& e) {
        c.Parametros = ParametrosSemSenha();
        const QString causa = CausaErroSenhaBanco(TextoErro(e));
        // O motor embarcado não confere a senha (nem as ferramentas dele): o
        // banco desta pasta abre sem ela. A linha fica como está (a chave certa
        // copiada de volta a lê de novo); a leitura das configurações já pôs
        // no Erros.log o que houve.
        if (c.Parametros.Tipo == TTipoConexao::tcEmbarcado) return c;
        // Sem a senha o objeto existe, mas não conecta: quem o usa recebe o
        // erro (com a causa e o que fazer) no primeiro acesso; o backup e a
        // criação do banco o registram.
        c.Erro = LocalQuorDB(QStringLiteral("Create"), __LINE__) + QuebraMensagem +
                 QStringLiteral("Erro ao obter a senha do banco de dados!") + QuebraMensagem + QStringLiteral("Erro: ") +
                 causa;
        c.Detalhe = TextoErro(e);
    }
    return c;
}
} // namespace

TQuorDB::TQuorDB() : TQuorDB(ParametrosDeCriacao(), false) {}

TQuorDB::TQuorDB(TSoLeitura) : TQuorDB(ParametrosDeCriacao(), true) {}

TQuorDB::TQuorDB(const TCriacao& criacao, bool soLeitura)
    : Conexao(criacao.Parametros, soLeitura), Query(Conexao), Query2(Conexao)
{
    if (!criacao.Erro.isEmpty()) Conexao.DefineErroSenha(criacao.Erro, criacao.Detalhe);
}

TQuorDB::TQuorDB(const TParametrosConexao& parametros) : Conexao(parametros), Query(Conexao), Query2(Conexao) {}

TQuorDB::TQuorDB(const TParametrosConexao& parametros, TSoLeitura)
    : Conexao(parametros, true), Query(Conexao), Query2(Conexao)
{
}

TQuorDB::~TQuorDB()
{
    try {
        if (Conexao.Connected()) Conexao.Disconnect();
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Destroy: erro ao desconectar"), TextoErro(e));
    } catch (...) {
    }
    try {
        Query.Close();
        Query2.Close();
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Destroy: erro ao fechar querys"), TextoErro(e));
    } catch (...) {
    }
}

void TQuorDB::Lanca(const QString& metodo, int linha, const QString& frase, const QString& erroBanco)
{
    // Junta por concatenação: o texto do banco e o SQL nunca viram formato.
    throw EQuor(LocalQuorDB(metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") + erroBanco);
}

void TQuorDB::LancaSemErro(const QString& metodo, int linha, const QString& frase)
{
    throw EQuor(LocalQuorDB(metodo, linha) + QuebraMensagem + frase);
}

bool TQuorDB::ExecuteSQL(const QString& sql, bool commit)
{
    try {
        // Sem commit, o comando fica na transação de quem chama.
        {
            TTransacao transacao = TTransacao::Emprestada(*this);
            Conexao.ExecuteDirect(sql);
            transacao.Confirma();
        }
        if (commit) Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("ExecuteSQL"), __LINE__, QStringLiteral("Erro ao executar comando SQL!"), TextoErro(e));
    }
}

bool TQuorDB::OpenSQL(const QString& sql)
{
    try {
        TTransacao transacao = TTransacao::Emprestada(*this);
        Query.Close();
        Query.SetSQL(sql);
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("OpenSQL"), __LINE__, QStringLiteral("Erro ao fazer consulta SQL: ") + sql + QStringLiteral("!"), TextoErro(e));
    }
    AbreConsulta();
    return true;
}

void TQuorDB::AbreConsulta()
{
    try {
        TTransacao transacao = TTransacao::Emprestada(*this);
        Query.Open();
        transacao.Confirma();
    } catch (const EBancoEmUso&) {
        throw; // a mensagem já diz o que houve e o que fazer: passa sem moldura
    } catch (const std::exception& e) {
        const QString msg = TextoErro(e);
        if (msg.contains(QLatin1String("335544721")) || msg.contains(QLatin1String("335544722"))) {
            if (Conexao.Parametros().Tipo == TTipoConexao::tcInstalado)
                Lanca(QStringLiteral("OpenSQL"), __LINE__, QStringLiteral("Verifique se o serviço Firebird 5 está ativo!"), msg);
            Lanca(QStringLiteral("OpenSQL"), __LINE__, QStringLiteral("Verifique se os arquivos firebird estão presentes!"), msg);
        }
        Lanca(QStringLiteral("OpenSQL"), __LINE__, QStringLiteral("Erro ao fazer consulta SQL: ") + Query.SQL() + QStringLiteral("!"), msg);
    }
}

void TQuorDB::GravaLog(const QString& metodo, const QString& mensagem)
{
    try {
        const QDateTime agora = QDateTime::currentDateTime();
        const QString linha = agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + ClasseQuorDB +
                              QStringLiteral(" - ") + metodo + QStringLiteral(": ") + mensagem + QLatin1Char('\n');
        QMutexLocker trava(&g_travaLog);
        AcrescentarArquivoPrivado(CaminhoPrograma(QStringLiteral(".\\Erros.log")), linha.toUtf8());
    } catch (...) {
    }
}

void TQuorDB::setConfig(const QString& campo, const QString& valor)
{
    try {
        TTransacao transacao(*this);
        Query.Close();
        Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG(CAMPO, VALOR) VALUES(:CAMPO, :VALOR) MATCHING (CAMPO)"));
        Query.ParamByName(QStringLiteral("CAMPO")).SetString(NormalizaCampoConfig(campo));
        Query.ParamByName(QStringLiteral("VALOR")).SetString(valor.trimmed().left(255));
        // Outra estação gravando a mesma chave agora: espera a gravação dela
        // terminar e grava por cima (vale a última), em vez de recusar.
        Query.ExecSQLRelativo();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("setConfig"), __LINE__, QStringLiteral("Erro ao salvar configuração!"), TextoErro(e));
    }
}

void TQuorDB::getConfig(const QString& campo, QString& valor)
{
    valor.clear();
    try {
        TTransacao transacao = TTransacao::Emprestada(*this);
        Query.Close();
        Query.SetSQL(QStringLiteral("SELECT VALOR FROM CONFIG WHERE CAMPO = :CAMPO"));
        Query.ParamByName(QStringLiteral("CAMPO")).SetString(NormalizaCampoConfig(campo));
        Query.Open();
        if (!Query.Eof()) valor = Query.FieldByName(QStringLiteral("VALOR")).AsString();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("getConfig"), __LINE__, QStringLiteral("Erro ao carregar configuração!"), TextoErro(e));
    }
}

bool TQuorDB::ExisteValor(const QString& tabela, const QString& campo, const QString& valor, int id, int acao)
{
    const QString t = tabela.trimmed().toUpper();
    const QString c = campo.trimmed().toUpper();
    const QString v = valor.trimmed();
    if (t.isEmpty()) LancaSemErro(QStringLiteral("ExisteValor"), __LINE__, QStringLiteral("Não foi informada a TABELA para consulta de valor repetido!"));
    if (c.isEmpty()) LancaSemErro(QStringLiteral("ExisteValor"), __LINE__, QStringLiteral("Não foi informado o CAMPO para consulta de valor repetido!"));
    if (v.isEmpty()) return false;
    if (id == 0 && acao == 2) LancaSemErro(QStringLiteral("ExisteValor"), __LINE__, QStringLiteral("Não foi informado o ID para consulta de valor repetido!"));
    if (acao != 1 && acao != 2) LancaSemErro(QStringLiteral("ExisteValor"), __LINE__, QStringLiteral("Não foi informada a AÇÃO para consulta de valor repetido!"));
    const QString frase = QStringLiteral("Erro ao verificar se valor ") + v + QStringLiteral(" existe no campo ") + c +
                          QStringLiteral(" da tabela ") + t;
    // Nomes de tabela e campo entram no texto do SQL: só nomes simples.
    if (!IdentificadorValido(t) || !IdentificadorValido(c))
        Lanca(QStringLiteral("ExisteValor"), __LINE__, frase, QStringLiteral("nome de tabela ou campo inválido."));
    try {
        Query.Close();
        Query.SetSQL(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH AS TAMANHO\n"
                                    "FROM RDB$RELATION_FIELDS RF\n"
                                    "  INNER JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE)\n"
                                    "WHERE RF.RDB$RELATION_NAME = :TABELA AND RF.RDB$FIELD_NAME = :CAMPO"));
        Query.ParamByName(QStringLiteral("TABELA")).SetString(t);
        Query.ParamByName(QStringLiteral("CAMPO")).SetString(c);
        Query.Open();
        const int tamanho = Query.Eof() ? 0 : Query.FieldByName(QStringLiteral("TAMANHO")).AsInteger();
        Query.Close();
        if (tamanho > 0 && v.toUcs4().size() > tamanho) return false;

        QString sql = QStringLiteral("SELECT COUNT(ID) T FROM ") + t + QStringLiteral(" WHERE ") + c + QStringLiteral(" = :VALOR");
        if (acao == 2) sql += QStringLiteral(" AND ID <> :ID");
        Query.SetSQL(sql);
        Query.ParamByName(QStringLiteral("VALOR")).SetString(v);
        if (acao == 2) Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        Query.Open();
        return Query.FieldByName(QStringLiteral("T")).AsInteger() > 0;
    } catch (const std::exception& e) {
        DesfazTransacao(*this);
        Lanca(QStringLiteral("ExisteValor"), __LINE__, frase, TextoErro(e));
    }
}

bool TQuorDB::ExisteDoc(const QString& tabela, const QString& cnpj, const QString& cpf, const QString& ie, int id, int acao)
{
    const QString t = tabela.trimmed().toUpper();
    const QString vCnpj = cnpj.trimmed();
    const QString vCpf = cpf.trimmed();
    const QString vIe = ie.trimmed();
    if (t.isEmpty()) LancaSemErro(QStringLiteral("ExisteDoc"), __LINE__, QStringLiteral("Não foi informada a TABELA para consulta de documento repetido!"));
    if (vCnpj.isEmpty() && vCpf.isEmpty() && vIe.isEmpty()) return false;
    if (id == 0 && acao == 2) LancaSemErro(QStringLiteral("ExisteDoc"), __LINE__, QStringLiteral("Não foi informado o ID para consulta de documento repetido!"));
    if (acao != 1 && acao != 2) LancaSemErro(QStringLiteral("ExisteDoc"), __LINE__, QStringLiteral("Não foi informada a AÇÃO para consulta de documento repetido!"));
    const QString frase = QStringLiteral("Erro ao verificar documento repetido na tabela ") + t;
    if (!IdentificadorValido(t)) Lanca(QStringLiteral("ExisteDoc"), __LINE__, frase, QStringLiteral("nome de tabela inválido."));
    try {
        QString w = vCnpj.isEmpty() ? QStringLiteral("CNPJ IS NULL") : QStringLiteral("CNPJ = :CNPJ");
        w += vCpf.isEmpty() ? QStringLiteral(" AND CPF IS NULL") : QStringLiteral(" AND CPF = :CPF");
        w += vIe.isEmpty() ? QStringLiteral(" AND IE IS NULL") : QStringLiteral(" AND IE = :IE");
        QString sql = QStringLiteral("SELECT COUNT(ID) T FROM ") + t + QStringLiteral(" WHERE (") + w;
        sql += acao == 2 ? QStringLiteral(") AND ID <> :ID") : QStringLiteral(")");
        Query.Close();
        Query.SetSQL(sql);
        if (!vCnpj.isEmpty()) Query.ParamByName(QStringLiteral("CNPJ")).SetString(vCnpj);
        if (!vCpf.isEmpty()) Query.ParamByName(QStringLiteral("CPF")).SetString(vCpf);
        if (!vIe.isEmpty()) Query.ParamByName(QStringLiteral("IE")).SetString(vIe);
        if (acao == 2) Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        Query.Open();
        return Query.FieldByName(QStringLiteral("T")).AsInteger() > 0;
    } catch (const std::exception& e) {
        DesfazTransacao(*this);
        Lanca(QStringLiteral("ExisteDoc"), __LINE__, frase, TextoErro(e));
    }
}

TEsperaConflito::TEsperaConflito()
{
    m_relogio.start();
}

bool TEsperaConflito::TentaDeNovo(const std::exception& e) const
{
    return TQuorDB::ConflitoDeBloqueio(e) && NoPrazo();
}

bool TEsperaConflito::NoPrazo() const
{
    return m_relogio.elapsed() < LimiteEsperaTravaMs();
}

namespace {
std::atomic<quint64> g_pausasPorConflito{0};
std::atomic<quint64> g_msDormidosEmConflito{0};
} // namespace

quint64 PausasPorConflito()
{
    return g_pausasPorConflito.load();
}

quint64 MsDormidosEmConflito()
{
    return g_msDormidosEmConflito.load();
}

void TEsperaConflito::Pausa()
{
    const int ms = m_pausa + QRandomGenerator::global()->bounded(m_pausa + 1);
    ++g_pausasPorConflito;
    g_msDormidosEmConflito += quint64(ms);
    QThread::msleep(ulong(ms));
    m_pausa = std::min(m_pausa * 2, 40);
}

// Criação do contador (ver QuorDB.h).
void CriaContadorSeFalta(TQuorDB& db, const QString& campo, int idFixo, int valor)
{
    // Numa conexão própria, confirmada na hora: a transação aberta de quem
    // chama (a de uma venda, com a nota dela) não é confirmada nem desfeita
    // aqui, e a linha criada já vale para ela e para as outras estações.
    TQuorDB proprio(db.Conexao.Parametros());
    TEsperaConflito espera;
    for (;;) {
        try {
            TTransacao transacao(proprio);
            TQuorQuery& q = proprio.Query;
            q.SetSQL(QStringLiteral(
                "UPDATE CONFIG SET VALOR = :VALOR WHERE CAMPO = :CAMPO AND COALESCE(TRIM(VALOR), '') = ''"));
            q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
            q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(valor));
            q.ExecSQL();
            q.ClearSQL();
            q.AddSQL(QStringLiteral("INSERT INTO CONFIG (ID, CAMPO, VALOR)"));
            q.AddSQL(QStringLiteral("SELECT CAST(:ID AS INTEGER), CAST(:CAMPO AS VARCHAR(60)), CAST(:VALOR AS VARCHAR(255))"));
            q.AddSQL(QStringLiteral("FROM RDB$DATABASE"));
            q.AddSQL(QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM CONFIG C WHERE C.CAMPO = :CAMPO)"));
            q.AddSQL(QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM CONFIG C WHERE C.ID = :ID)"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(idFixo);
            q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
            q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(valor));
            q.ExecSQL();
            transacao.Confirma();
            return;
        } catch (const std::exception& e) {
            // Outra estação criando (ou acabando de criar) a mesma linha; a
            // transação já foi desfeita ao sair do try.
            const auto* b = dynamic_cast<const EBanco*>(&e);
            const bool repetida = b && b->TemCodigo(CodigoFirebird::ViolacaoUnica);
            if (!(repetida ? espera.NoPrazo() : espera.TentaDeNovo(e))) throw;
            espera.Pausa();
        }
    }
}

bool TQuorDB::ConflitoDeBloqueio(const QString& mensagem)
{
    const QString m = mensagem.toUpper();
    return m.contains(QLatin1String("CONCURRENT UPDATE")) || m.contains(QLatin1String("LOCK CONFLICT")) ||
           m.contains(QLatin1String("DEADLOCK"));
}

bool TQuorDB::ConflitoDeBloqueio(const std::exception& e)
{
    // Pelos códigos quando o erro veio do banco; pelo texto quando ele já foi
    // embrulhado numa mensagem do programa.
    if (const auto* b = dynamic_cast<const EBanco*>(&e); b && b->EhConflito()) return true;
    try {
        return ConflitoDeBloqueio(TextoErro(e));
    } catch (...) {
        return false;
    }
}

void DesfazTransacao(TQuorDB& db) noexcept
{
    // A emprestada fica: quem a emprestou recebe a falha (pela exceção ou
    // pelo retorno) e decide; uma leitura que falhou no meio não estraga o
    // que ele gravou. Mas o pedido não passa em silêncio: vai para o log (uma
    // vez por transação), e um passo do dono desfaz pelo escopo
    // (TTransacao::Desfaz).
    if (db.Conexao.Emprestada()) {
        if (!db.Conexao.InTransaction() || db.Conexao.m_desfazerPedido) return;
        db.Conexao.m_desfazerPedido = true;
        db.GravaLog(QStringLiteral("DesfazTransacao"),
                    QStringLiteral("Desfazer pedido dentro do escopo de outro: a transação é do escopo dono e não "
                                   "foi desfeita aqui."));
        return;
    }
    try {
        if (db.Conexao.InTransaction()) db.Conexao.DesfazAberta();
    } catch (...) {
    }
}

void DesfazELanca(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
                  const QString& erro)
{
    DesfazTransacao(db);
    LancaErroMetodo(classe, metodo, linha, frase, erro);
}

TTransacao::TTransacao(TQuorDB& db, bool emprestada) noexcept : m_db(db), m_emprestada(emprestada)
{
    TQuorConexao& c = m_db.Conexao;
    // Aberto dentro do escopo de outro (a conexão foi emprestada a quem o
    // abriu): este escopo também é emprestado.
    if (c.Emprestada()) m_emprestada = true;
    if (m_emprestada) {
        ++c.m_emprestimos;
        return;
    }
    c.m_dono = this;
    MarcaInicio();
}

void TTransacao::MarcaInicio() noexcept
{
    m_tinhaAberta = m_db.Conexao.InTransaction();
    m_transacoes = m_db.Conexao.m_transacoes;
    m_desfeitas = m_db.Conexao.m_desfeitas;
}

TTransacao::~TTransacao()
{
    TQuorConexao& c = m_db.Conexao;
    // A emprestada é de quem emprestou: só ele confirma ou desfaz. A falha
    // deste escopo chega a ele pela exceção ou pelo retorno.
    if (m_emprestada) {
        --c.m_emprestimos;
        return;
    }
    c.m_dono = nullptr;
    if (!m_confirmada || std::uncaught_exceptions() > m_excecoes) DesfazTransacao(m_db);
}

void TTransacao::Confirma()
{
    if (m_emprestada) {
        m_confirmada = true;
        return;
    }
    TQuorConexao& c = m_db.Conexao;
    // A transação deste escopo é a que estava aberta no começo dele, ou a
    // primeira aberta depois. Ela terminou sem o escopo (desfeita, a conexão
    // caiu) e um comando depois abriu outra: confirmar essa diria "gravado"
    // sem o que foi feito antes.
    const uint64_t propria = m_transacoes + (m_tinhaAberta ? 0 : 1);
    const bool terminouSemEle = !c.InTransaction() && (m_tinhaAberta || c.m_transacoes != m_transacoes);
    if (c.m_desfeitas != m_desfeitas || c.m_transacoes > propria || terminouSemEle)
        throw EQuor(QStringLiteral("A transação terminou antes da confirmação (a conexão com o banco caiu?). "
                                   "Nada foi gravado."));
    if (c.InTransaction()) c.ConfirmaAberta();
    m_confirmada = true;
    MarcaInicio();
}

void TTransacao::Desfaz() noexcept
{
    if (m_emprestada) return;
    try {
        m_db.Conexao.DesfazAberta();
    } catch (...) {
    }
    MarcaInicio();
}
