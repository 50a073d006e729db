/*
 * Keeps the settings of a fiscal document engine and moves them between memory, an INI file and
 * the running TDFeSSL. TConfiguracoes creates five parts and passes Assign, GravarIni and LerIni
 * on to them; each part keeps a pointer back, through which it finds the INI section, the INI key
 * and the owner's TDFeSSL. Setters of connection and certificate values store the value and
 * forward it if a TDFeSSL exists. Shared values live in the fixed sections DFe and Proxy, the
 * others in the section named by SessaoIni, and are skipped when that name is empty. The service
 * table comes from a registry of named resources, which must be filled before LoadParams runs.
 */
#include "fiscal/engine/DoxDFeConfiguracoes.h"

#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "platform/ArquivoPrivado.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTime>

#include <mutex>

namespace {

// These two section names are the same whatever SessaoIni returns, so configurations with
// different sessions that use one INI file share what is stored here. Changing the text would make
// values already saved under it unreachable.
const QString SecaoDFe = QStringLiteral("DFe");
const QString SecaoProxy = QStringLiteral("Proxy");

// A static inside the function is created on first use, so a resource registered while other
// globals are still being constructed already finds a working mutex.
std::mutex& TravaRecursos()
{
    static std::mutex trava;
    return trava;
}

// The map holds functions, not bytes, so the content is produced when it is asked for. Callers
// hold TravaRecursos while they touch the map, since the map itself has no locking.
QMap<QString, std::function<QByteArray()>>& Recursos()
{
    static QMap<QString, std::function<QByteArray()>> recursos;
    return recursos;
}

// Enumeração lida pelo ordinal; fora da faixa fica o valor atual.
template <typename E>
E LerEnum(const TArquivoIni& ini, const QString& secao, const QString& chave, E atual, E ultimo)
{
    // The current value is the fallback for a missing key, so an INI that lacks the key changes
    // nothing.
    const int v = ini.LeInteiro(secao, chave, int(atual));
    // The last enumerator passed by the caller is the upper bound. An enum that gains a member at
    // the end needs its LerIni call updated too, or the new value would be refused on reading and
    // the current one kept.
    if (v < 0 || v > int(ultimo)) return atual;
    return E(v);
}

// An empty folder stays empty: adding the slash would turn "no folder" into the root "/". Either
// kind of slash at the end counts as already closed, so "docs\" is not given a second one.
QString ComBarra(const QString& pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))) return pasta;
    return pasta + QLatin1Char('/');
}

// The result ends in a slash, so callers append a name directly, as in PastaDoPrograma() +
// "Docs/".
QString PastaDoPrograma()
{
    return ComBarra(PastaPrograma());
}

// Acrescenta uma parte ao caminho, com uma barra entre eles.
QString Juntar(const QString& pasta, const QString& parte)
{
    // With no folder yet the part stands alone, which keeps the path relative instead of starting
    // it at the root.
    if (pasta.isEmpty()) return parte;
    if (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))) return pasta + parte;
    return pasta + QLatin1Char('/') + parte;
}

// Removes repeated slashes too: "docs//" becomes "docs". The size test leaves the last character
// alone, so the root "/" stays "/" and does not become an empty path.
QString SemBarraNoFim(QString pasta)
{
    while (pasta.size() > 1 && (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))))
        pasta.chop(1);
    return pasta;
}

// Segredos no INI: Base64 do texto cifrado com a chave.
QString Cifrar(const QString& texto, const QString& chave)
{
    // The encrypted bytes need not be valid text, so Base64 makes them fit on one INI line.
    // Decifrar undoes the steps in reverse order, which means both must keep UTF-8 for the text
    // and for the key.
    return QString::fromLatin1(StrCrypt(texto.toUtf8(), chave.toUtf8()).toBase64());
}

// StrCrypt serves both directions: applied with the same key, it gives back the text that Cifrar
// received. A value saved under one INI key is therefore not readable under another.
QString Decifrar(const QString& base64, const QString& chave)
{
    return QString::fromUtf8(StrCrypt(QByteArray::fromBase64(base64.toLatin1()), chave.toUtf8()));
}

} // namespace

// ---------------------------------------------------------------------------

void RegistrarRecursoServicos(const QString& nome, std::function<QByteArray()> conteudo)
{
    // The name is stored in upper case and looked up the same way, so case does not matter.
    // Registering a name again replaces the earlier function.
    std::lock_guard<std::mutex> g(TravaRecursos());
    Recursos().insert(nome.toUpper(), std::move(conteudo));
}

// Gives the content of a registered resource, or an empty array when the name is unknown.
QByteArray LerRecursoServicos(const QString& nome)
{
    std::function<QByteArray()> f;
    {
        // The lock covers just the copy of the function. It runs after the lock is released,
        // because std::mutex is not recursive and a content function that itself registered or
        // read a resource would otherwise block forever.
        std::lock_guard<std::mutex> g(TravaRecursos());
        f = Recursos().value(nome.toUpper());
    }
    return f ? f() : QByteArray();
}

// A folder that cannot be created raises EDoxDFeException, so code after the call can count on the
// folder being there. An empty path is accepted and does nothing.
void CriarPasta(const QString& pasta)
{
    if (pasta.isEmpty()) return;
    // as pastas dos documentos: só do dono (0700), como os documentos
    if (!CriarPastaPrivada(pasta))
        throw EDoxDFeException(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
}

// Gives the display text of an ordering tag. The switch has no default, which lets a compiler warn
// when a new tag is added without a text.
QString TagOrdenacaoPathToNome(TTagOrdenacaoPath valor)
{
    switch (valor) {
    case TTagOrdenacaoPath::opNenhum: return QStringLiteral("(nenhum)");
    case TTagOrdenacaoPath::opCNPJ: return QStringLiteral("CNPJ");
    case TTagOrdenacaoPath::opModelo: return QStringLiteral("Modelo");
    case TTagOrdenacaoPath::opData: return QStringLiteral("Data");
    case TTagOrdenacaoPath::opLiteral: return QStringLiteral("Literal");
    case TTagOrdenacaoPath::opIE: return QStringLiteral("IE");
    }
    // Reached just by a number cast to the enum that matches no tag.
    return QString();
}

// ---------------------------------------------------------------- TGeralConf

TGeralConf::TGeralConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
TGeralConf::~TGeralConf() = default;

// Applies a preset: the choice of one library sets the three separate choices for cryptography,
// HTTP and XML signing. It goes through the three setters so that the TDFeSSL hears of each
// change.
void TGeralConf::SetSSLLib(TSSLLib valor)
{
    m_SSLLib = valor;
    // Each setter below ends in RecalcularSSLLib. Without this flag, the first one would see a
    // half-changed trio, for example new cryptography with the old HTTP, and overwrite m_SSLLib
    // with libCustom.
    m_SSLLibAutomatico = false;
    switch (valor) {
    case TSSLLib::libNone:
        SetSSLCryptLib(TSSLCryptLib::cryNone);
        SetSSLHttpLib(TSSLHttpLib::httpNone);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsNone);
        break;
    case TSSLLib::libOpenSSL:
        SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        break;
    case TSSLLib::libCapicom:
        SetSSLCryptLib(TSSLCryptLib::cryCapicom);
        SetSSLHttpLib(TSSLHttpLib::httpWinINet);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom);
        break;
    case TSSLLib::libCapicomIndy:
        SetSSLCryptLib(TSSLCryptLib::cryCapicom);
        SetSSLHttpLib(TSSLHttpLib::httpIndy);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom);
        break;
    case TSSLLib::libWinCrypt:
        SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
        SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
        SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        break;
    // Custom means that the trio is chosen piece by piece, so the current three choices stay as
    // they are.
    case TSSLLib::libCustom:
        break;
    }
    // From here on a direct change to one of the three choices updates the preset again.
    m_SSLLibAutomatico = true;
}

// Works out the preset from the three separate choices, the reverse of SetSSLLib. For example,
// cryOpenSSL, httpOpenSSL and xsLibXml2 give libOpenSSL, while changing just the HTTP choice to
// httpWinHttp matches no row and gives libCustom.
void TGeralConf::RecalcularSSLLib()
{
    if (!m_SSLLibAutomatico) return;
    struct TLinha { TSSLLib lib; TSSLCryptLib cry; TSSLHttpLib http; TSSLXmlSignLib xs; };
    // These rows must agree with the cases in SetSSLLib. A preset changed in one place alone would
    // be applied with one trio and then reported as libCustom after the next separate change.
    static const TLinha tabela[] = {
        {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
        {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
        {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libCapicomIndy, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
    };
    // Custom is the answer unless a row matches on all three columns.
    m_SSLLib = TSSLLib::libCustom;
    for (const TLinha& l : tabela) {
        if (l.cry == m_SSLCryptLib && l.http == m_SSLHttpLib && l.xs == m_SSLXmlSignLib) {
            m_SSLLib = l.lib;
            break;
        }
    }
}

// Stores, forwards and then recalculates, as do the next two setters. The value is forwarded even
// when it has not changed, unlike in the proxy setters. The TDFeSSL may not exist yet, in which
// case the value is just kept here.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor)
{
    m_SSLCryptLib = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetSSLCryptLib(valor);
    RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor)
{
    m_SSLHttpLib = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetSSLHttpLib(valor);
    RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    m_SSLXmlSignLib = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetSSLXmlSignLib(valor);
    RecalcularSSLLib();
}

// Gives the numeric code that TipoEmissaoToStr assigns to the emission type. GravarIni saves the
// enum ordinal instead, so the two numbers must not be used in place of each other.
int TGeralConf::FormaEmissaoCodigo() const
{
    return TipoEmissaoToStr(m_FormaEmissao).toInt();
}

// Returns the user's format if it contains at least one known marker, otherwise the standard one.
// A text such as "Erro" has no place for data, so the alert would say the same thing whatever had
// happened; "Erro: %MSG%" is accepted.
QString TGeralConf::FormatoAlerta() const
{
    static const QStringList marcas = {QStringLiteral("%TAGNIVEL%"), QStringLiteral("%TAG%"), QStringLiteral("%ID%"),
        QStringLiteral("%MSG%"), QStringLiteral("%DESCRICAO%")};
    if (m_FormatoAlerta.isEmpty()) return FORMATO_ALERTA_PADRAO;
    for (const QString& m : marcas)
        if (m_FormatoAlerta.contains(m)) return m_FormatoAlerta;
    return FORMATO_ALERTA_PADRAO;
}

void TGeralConf::Assign(const TGeralConf& origem)
{
    // The three library choices go through the setters, so this object's own TDFeSSL is updated
    // and the preset is worked out again; m_SSLLib itself needs no copying.
    SetSSLCryptLib(origem.SSLCryptLib());
    SetSSLHttpLib(origem.SSLHttpLib());
    SetSSLXmlSignLib(origem.SSLXmlSignLib());
    m_FormaEmissao = origem.m_FormaEmissao;
    m_Salvar = origem.m_Salvar;
    m_ExibirErroSchema = origem.m_ExibirErroSchema;
    m_FormatoAlerta = origem.m_FormatoAlerta;
    m_RetirarAcentos = origem.m_RetirarAcentos;
    m_RetirarEspacos = origem.m_RetirarEspacos;
    m_IdentarXML = origem.m_IdentarXML;
    m_ValidarDigest = origem.m_ValidarDigest;
}

void TGeralConf::GravarIni(TArquivoIni& ini) const
{
    // Enums are saved as ordinals. Reordering or inserting enumerators would change the meaning of
    // INI files already written.
    ini.GravaInteiro(SecaoDFe, QStringLiteral("SSLCryptLib"), int(m_SSLCryptLib));
    ini.GravaInteiro(SecaoDFe, QStringLiteral("SSLHttpLib"), int(m_SSLHttpLib));
    ini.GravaInteiro(SecaoDFe, QStringLiteral("SSLXmlSignLib"), int(m_SSLXmlSignLib));
    const QString s = fpConfiguracoes->SessaoIni();
    // What comes before belongs to the shared section and is written in any case; what follows
    // needs a session name.
    if (s.isEmpty()) return;
    ini.GravaInteiro(s, QStringLiteral("FormaEmissao"), int(m_FormaEmissao));
    ini.GravaBool(s, QStringLiteral("SalvarGer"), m_Salvar);
    ini.GravaBool(s, QStringLiteral("ExibirErroSchema"), m_ExibirErroSchema);
    // Written through the getter, so what reaches the INI is the format in effect: an empty or
    // markerless one is saved as the standard format.
    ini.GravaTexto(s, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.GravaBool(s, QStringLiteral("RetirarAcentos"), m_RetirarAcentos);
    ini.GravaBool(s, QStringLiteral("RetirarEspacos"), m_RetirarEspacos);
    ini.GravaBool(s, QStringLiteral("IdentarXML"), m_IdentarXML);
    ini.GravaBool(s, QStringLiteral("ValidarDigest"), m_ValidarDigest);
}

void TGeralConf::LerIni(const TArquivoIni& ini)
{
    // Each read offers the current value as the fallback, so a partial INI changes just the keys
    // it has. The setters are used here so that the loaded libraries reach the TDFeSSL and the
    // preset follows them.
    SetSSLCryptLib(LerEnum(ini, SecaoDFe, QStringLiteral("SSLCryptLib"), m_SSLCryptLib, TSSLCryptLib::cryCNGCrypt));
    SetSSLHttpLib(LerEnum(ini, SecaoDFe, QStringLiteral("SSLHttpLib"), m_SSLHttpLib, TSSLHttpLib::httpIndy));
    SetSSLXmlSignLib(
        LerEnum(ini, SecaoDFe, QStringLiteral("SSLXmlSignLib"), m_SSLXmlSignLib, TSSLXmlSignLib::xsLibXml2));
    const QString s = fpConfiguracoes->SessaoIni();
    if (s.isEmpty()) return;
    m_FormaEmissao = LerEnum(ini, s, QStringLiteral("FormaEmissao"), m_FormaEmissao, TDoxTipoEmissao::teOffLine);
    m_Salvar = ini.LeBool(s, QStringLiteral("SalvarGer"), m_Salvar);
    m_ExibirErroSchema = ini.LeBool(s, QStringLiteral("ExibirErroSchema"), m_ExibirErroSchema);
    m_FormatoAlerta = ini.LeTexto(s, QStringLiteral("FormatoAlerta"), m_FormatoAlerta);
    m_RetirarAcentos = ini.LeBool(s, QStringLiteral("RetirarAcentos"), m_RetirarAcentos);
    m_RetirarEspacos = ini.LeBool(s, QStringLiteral("RetirarEspacos"), m_RetirarEspacos);
    m_IdentarXML = ini.LeBool(s, QStringLiteral("IdentarXML"), m_IdentarXML);
    m_ValidarDigest = ini.LeBool(s, QStringLiteral("ValidarDigest"), m_ValidarDigest);
}

// ---------------------------------------------------------------- TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
TWebServicesConf::~TWebServicesConf() = default;

// Stores the value and passes it on if the TDFeSSL already exists. The time-out, CA file and
// per-thread setters follow the same pattern and also forward an unchanged value.
void TWebServicesConf::SetSSLType(TSSLType valor)
{
    m_SSLType = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetSSLType(valor);
}

void TWebServicesConf::SetTimeOut(int valor)
{
    m_TimeOut = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetTimeOut(valor);
}

void TWebServicesConf::SetArquivoCA(const QString& valor)
{
    m_ArquivoCA = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetArquivoCA(valor);
}

void TWebServicesConf::SetTimeOutPorThread(bool valor)
{
    m_TimeOutPorThread = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetTimeOutPorThread(valor);
}

// A state abbreviation that is not in SiglasUF, compared with exact case, is ignored without an
// error and the previous state remains. The name and its IBGE code change together here, so m_UF
// should not be assigned directly.
void TWebServicesConf::SetUF(const QString& valor)
{
    if (!SiglasUF().contains(valor, Qt::CaseSensitive)) return;
    m_UF = valor;
    m_UFCodigo = UFParaCodigoIBGE(valor);
}

// The code comes from TipoAmbienteToStr and is not the ordinal that the INI stores under
// "Ambiente".
int TWebServicesConf::AmbienteCodigo() const
{
    return TipoAmbienteToStr(m_Ambiente).toInt();
}

// An unchanged host returns early, so the TDFeSSL is not told again. The port, user and password
// setters do the same.
void TWebServicesConf::SetProxyHost(const QString& valor)
{
    if (valor == m_ProxyHost) return;
    m_ProxyHost = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetProxyHost(valor);
}

void TWebServicesConf::SetProxyPort(const QString& valor)
{
    if (valor == m_ProxyPort) return;
    m_ProxyPort = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetProxyPort(valor);
}

void TWebServicesConf::SetProxyUser(const QString& valor)
{
    if (valor == m_ProxyUser) return;
    m_ProxyUser = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetProxyUser(valor);
}

void TWebServicesConf::SetProxyPass(const QString& valor)
{
    if (valor == m_ProxyPass) return;
    m_ProxyPass = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetProxyPass(valor);
}

void TWebServicesConf::SetTentativas(int valor)
{
    // Zero or a negative number would mean no attempt at all, so it becomes 5; a positive number
    // is kept as given.
    m_Tentativas = valor > 0 ? valor : 5;
}

void TWebServicesConf::SetIntervaloTentativas(uint32_t valor)
{
    // The interval has a floor of 1000: 250 becomes 1000, and 3000 stays 3000.
    m_IntervaloTentativas = valor <= 1000 ? 1000 : valor;
}

// Reads the services file from disk. A path that is blank, a file that does not exist and one that
// does not open all give an empty text, which LoadParams takes as "no changes to the built-in
// table".
QString TWebServicesConf::LerParamsIniServicos()
{
    const QString arquivo = fpConfiguracoes->Arquivos().IniServicos().trimmed();
    if (arquivo.isEmpty()) return QString();
    QFile f(arquivo);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// The built-in table is the resource registered under m_ResourceName. If none was registered the
// text is empty, and the services file then becomes the whole table.
QString TWebServicesConf::LerParamsInterno()
{
    return QString::fromUtf8(LerRecursoServicos(m_ResourceName));
}

// Fills m_Params, line by line, from the built-in table combined with the services file. Changing
// the path or the resource name later has no effect on m_Params until this runs again.
void TWebServicesConf::LoadParams()
{
    // A tabela embutida é a base; o arquivo de serviços troca só as chaves
    // que traz (um endereço, uma seção) e acrescenta as que faltam. Uma seção
    // do arquivo com "Usar" manda o estado para outra autorizadora: os
    // endereços de serviço que a tabela tinha para ela ficam vazios (senão
    // seriam achados antes do redirecionamento); os de consulta ("URL-...")
    // são do estado e ficam.
    QString texto = LerParamsInterno();
    const QString arquivo = LerParamsIniServicos();
    if (!arquivo.trimmed().isEmpty()) {
        TArquivoIni base = TArquivoIni::DeTexto(texto);
        const TArquivoIni extra = TArquivoIni::DeTexto(arquivo);
        // This pass must come before the copy below, otherwise it would blank the addresses that
        // the file itself brings. Example: the table has A=1, B=2 and URL-C=3 in a section, and
        // the file has Usar=X and A=9. Blanking leaves A and B empty, and the copy then gives A=9,
        // B empty, URL-C=3 and Usar=X.
        for (const QString& secao : extra.Secoes()) {
            if (!extra.ExisteChave(secao, QStringLiteral("Usar"))) continue;
            for (const QString& chave : base.Chaves(secao))
                if (!chave.startsWith(QStringLiteral("URL-"), Qt::CaseInsensitive))
                    base.GravaTexto(secao, chave, QString());
        }
        // Key by key, so a section that the file mentions keeps the table's other keys instead of
        // being replaced as a whole.
        for (const QString& secao : extra.Secoes())
            for (const QString& chave : extra.Chaves(secao))
                base.GravaTexto(secao, chave, extra.LeTexto(secao, chave));
        texto = base.Texto();
    }
    // Line ends are made uniform before the split, because a remaining "\r" would stick to the end
    // of each value.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_Params = texto.split(QLatin1Char('\n'));
    // A text that ends in a line break yields one empty item at the end of the split, which is not
    // a line of the table. Splitting an empty text also gives a single empty item, so an empty
    // table ends up as an empty list.
    if (!m_Params.isEmpty() && m_Params.last().isEmpty()) m_Params.removeLast();
}

// Values that the TDFeSSL uses go through their setters so that this object's own connection
// follows the copy; the rest are plain copies. m_Params is copied too, so LoadParams need not be
// run again on the target.
void TWebServicesConf::Assign(const TWebServicesConf& origem)
{
    SetSSLType(origem.m_SSLType);
    SetTimeOut(origem.m_TimeOut);
    SetTimeOutPorThread(origem.m_TimeOutPorThread);
    m_TimeZoneConf.Assign(origem.m_TimeZoneConf);
    m_Visualizar = origem.m_Visualizar;
    SetUF(origem.m_UF);
    m_Ambiente = origem.m_Ambiente;
    SetProxyHost(origem.m_ProxyHost);
    SetProxyPort(origem.m_ProxyPort);
    SetProxyUser(origem.m_ProxyUser);
    SetProxyPass(origem.m_ProxyPass);
    m_AguardarConsultaRet = origem.m_AguardarConsultaRet;
    SetTentativas(origem.m_Tentativas);
    SetIntervaloTentativas(origem.m_IntervaloTentativas);
    m_AjustaAguardaConsultaRet = origem.m_AjustaAguardaConsultaRet;
    m_Salvar = origem.m_Salvar;
    m_Params = origem.m_Params;
    m_QuebradeLinha = origem.m_QuebradeLinha;
    SetArquivoCA(origem.m_ArquivoCA);
}

void TWebServicesConf::GravarIni(TArquivoIni& ini) const
{
    const QString s = fpConfiguracoes->SessaoIni();
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    // The session test appears several times because session keys alternate with shared ones; the
    // shared keys are written even when no session name is set.
    if (!s.isEmpty()) {
        ini.GravaInteiro(s, QStringLiteral("SSLType"), int(m_SSLType));
        ini.GravaInteiro(s, QStringLiteral("Timeout"), m_TimeOut);
        ini.GravaBool(s, QStringLiteral("TimeoutPorThread"), m_TimeOutPorThread);
    }
    ini.GravaInteiro(SecaoDFe, QStringLiteral("TimeZone.Modo"), int(m_TimeZoneConf.ModoDeteccao));
    ini.GravaTexto(SecaoDFe, QStringLiteral("TimeZone.Str"), m_TimeZoneConf.TimeZoneStr);
    if (!s.isEmpty()) ini.GravaBool(s, QStringLiteral("Visualizar"), m_Visualizar);
    ini.GravaTexto(SecaoDFe, QStringLiteral("UF"), m_UF);
    if (!s.isEmpty()) ini.GravaInteiro(s, QStringLiteral("Ambiente"), int(m_Ambiente));
    ini.GravaTexto(SecaoProxy, QStringLiteral("Servidor"), m_ProxyHost);
    ini.GravaTexto(SecaoProxy, QStringLiteral("Porta"), m_ProxyPort);
    ini.GravaTexto(SecaoProxy, QStringLiteral("Usuario"), m_ProxyUser);
    ini.GravaTexto(SecaoDFe, QStringLiteral("ArquivoCA"), m_ArquivoCA);
    // A senha do proxy só vai cifrada com a chave do INI (o servidor, guardado
    // ao lado, não protege nada).
    if (!chave.isEmpty()) ini.GravaTexto(SecaoProxy, QStringLiteral("Senha"), Cifrar(m_ProxyPass, chave));
    if (s.isEmpty()) return;
    ini.GravaInteiro(s, QStringLiteral("AguardarConsultaRet"), int(m_AguardarConsultaRet));
    ini.GravaInteiro(s, QStringLiteral("Tentativas"), m_Tentativas);
    ini.GravaInteiro(s, QStringLiteral("IntervaloTentativas"), int(m_IntervaloTentativas));
    ini.GravaBool(s, QStringLiteral("AjustaAguardaConsultaRet"), m_AjustaAguardaConsultaRet);
    ini.GravaBool(s, QStringLiteral("SalvarWS"), m_Salvar);
    ini.GravaTexto(s, QStringLiteral("QuebradeLinha"), m_QuebradeLinha);
}

// Loads the connection settings, keeping the current value for most missing keys.
// verificarAmbiente decides whether an invalid environment stops the load with an exception or is
// passed over.
void TWebServicesConf::LerIni(const TArquivoIni& ini, bool verificarAmbiente)
{
    const QString s = fpConfiguracoes->SessaoIni();
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    if (!s.isEmpty()) {
        SetSSLType(LerEnum(ini, s, QStringLiteral("SSLType"), m_SSLType, TSSLType::LT_SSHv2));
        SetTimeOut(ini.LeInteiro(s, QStringLiteral("Timeout"), m_TimeOut));
        SetTimeOutPorThread(ini.LeBool(s, QStringLiteral("TimeoutPorThread"), m_TimeOutPorThread));
    }
    m_TimeZoneConf.ModoDeteccao = LerEnum(ini, SecaoDFe, QStringLiteral("TimeZone.Modo"),
        m_TimeZoneConf.ModoDeteccao, TTimeZoneModoDeteccao::tzManual);
    m_TimeZoneConf.TimeZoneStr = ini.LeTexto(SecaoDFe, QStringLiteral("TimeZone.Str"), m_TimeZoneConf.TimeZoneStr);
    if (!s.isEmpty()) m_Visualizar = ini.LeBool(s, QStringLiteral("Visualizar"), m_Visualizar);
    // Through SetUF, so an abbreviation that is not recognised leaves both the state and its code
    // as they were.
    SetUF(ini.LeTexto(SecaoDFe, QStringLiteral("UF"), m_UF));
    if (!s.isEmpty()) {
        // Not read with LerEnum, which silently keeps the current value when the number is out of
        // range; here the caller may want an error that quotes the number.
        const int amb = ini.LeInteiro(s, QStringLiteral("Ambiente"), int(m_Ambiente));
        if (amb < 0 || amb > 1) {
            // When this throws, the SSL type, time-outs, time zone and state read above have
            // already been applied, while the proxy and the keys after it have not.
            if (verificarAmbiente)
                throw EDoxConversaoEnumeradoException(
                    QString::number(amb) + QStringLiteral(" não é valor válido para TDoxTipoAmbiente"));
        } else {
            m_Ambiente = TDoxTipoAmbiente(amb);
        }
    }
    // O servidor primeiro: a senha antiga foi cifrada com ele.
    SetProxyHost(ini.LeTexto(SecaoProxy, QStringLiteral("Servidor"), m_ProxyHost));
    SetProxyPort(ini.LeTexto(SecaoProxy, QStringLiteral("Porta"), m_ProxyPort));
    SetProxyUser(ini.LeTexto(SecaoProxy, QStringLiteral("Usuario"), m_ProxyUser));
    SetArquivoCA(ini.LeTexto(SecaoDFe, QStringLiteral("ArquivoCA"), m_ArquivoCA));
    // Without an INI key the proxy host just loaded is used as the key. Unlike its neighbours, the
    // stored password is read without offering the current one as fallback, since that one is
    // plain text and would be put through decryption.
    SetProxyPass(Decifrar(ini.LeTexto(SecaoProxy, QStringLiteral("Senha")), chave.isEmpty() ? m_ProxyHost : chave));
    if (s.isEmpty()) return;
    // The floor of zero comes before the cast because a negative int turned into uint32_t wraps
    // round: -1 would become 4294967295.
    m_AguardarConsultaRet =
        uint32_t(qMax(0, ini.LeInteiro(s, QStringLiteral("AguardarConsultaRet"), int(m_AguardarConsultaRet))));
    SetTentativas(ini.LeInteiro(s, QStringLiteral("Tentativas"), m_Tentativas));
    // The same floor is needed before the cast here. SetIntervaloTentativas then raises the value
    // to its own minimum, so a stored -5 ends up as 1000.
    SetIntervaloTentativas(
        uint32_t(qMax(0, ini.LeInteiro(s, QStringLiteral("IntervaloTentativas"), int(m_IntervaloTentativas)))));
    m_AjustaAguardaConsultaRet = ini.LeBool(s, QStringLiteral("AjustaAguardaConsultaRet"), m_AjustaAguardaConsultaRet);
    m_Salvar = ini.LeBool(s, QStringLiteral("SalvarWS"), m_Salvar);
    m_QuebradeLinha = ini.LeTexto(s, QStringLiteral("QuebradeLinha"), m_QuebradeLinha);
}

// ---------------------------------------------------------------- TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
TCertificadosConf::~TCertificadosConf() = default;

void TCertificadosConf::SetDadosPFX(const QByteArray& valor)
{
    if (valor == m_DadosPFX) return;
    m_DadosPFX = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetDadosPFX(valor);
}

// The password is not held as plain text in a field; it is worked out on each call from
// m_SenhaCrypt and the key that SetSenha made for it.
QString TCertificadosConf::Senha() const
{
    return QString::fromUtf8(StrCrypt(m_SenhaCrypt, m_ChaveCrypt));
}

// Keeps the password in memory encrypted under a new key for each change, and hands the plain text
// to the TDFeSSL if there is one.
void TCertificadosConf::SetSenha(const QString& valor)
{
    // Senha() needs the old key, so the comparison has to happen before the key is replaced below.
    if (!m_ChaveCrypt.isEmpty() && valor == Senha()) return;
    // Setting an empty password when none was ever set is no change, so neither the key nor the
    // TDFeSSL is touched.
    if (m_ChaveCrypt.isEmpty() && valor.isEmpty() && m_SenhaCrypt.isEmpty()) return;
    // The key is the time of day down to the millisecond: 14:05:09.123 gives "140509123". Key and
    // encrypted text must always be replaced together, or Senha() would return garbage.
    m_ChaveCrypt = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    m_SenhaCrypt = StrCrypt(valor.toUtf8(), m_ChaveCrypt);
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetSenha(valor);
}

// Spaces are dropped and letters raised before comparing, so "1a 2b 3c" and "1A2B3C" are the same
// serial number and the second does not reach the TDFeSSL again.
void TCertificadosConf::SetNumeroSerie(const QString& valor)
{
    QString v = valor;
    v.remove(QLatin1Char(' '));
    v = v.toUpper().trimmed();
    if (v == m_NumeroSerie) return;
    m_NumeroSerie = v;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetNumeroSerie(v);
}

void TCertificadosConf::SetArquivoPFX(const QString& valor)
{
    if (valor == m_ArquivoPFX) return;
    m_ArquivoPFX = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetURLPFX(const QString& valor)
{
    if (valor == m_URLPFX) return;
    m_URLPFX = valor;
    if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSLDoDono() : nullptr) ssl->SetURLPFX(valor);
}

void TCertificadosConf::Assign(const TCertificadosConf& origem)
{
    SetDadosPFX(origem.m_DadosPFX);
    // The plain password is passed on and the target encrypts it under a key of its own. Copying
    // m_SenhaCrypt without m_ChaveCrypt would leave it undecipherable.
    SetSenha(origem.Senha());
    SetNumeroSerie(origem.m_NumeroSerie);
    SetArquivoPFX(origem.m_ArquivoPFX);
    SetURLPFX(origem.m_URLPFX);
    m_VerificarValidade = origem.m_VerificarValidade;
}

void TCertificadosConf::GravarIni(TArquivoIni& ini) const
{
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    // The certificate is binary, so it is stored as Base64 to fit in a text value; LerIni turns it
    // back into bytes.
    ini.GravaTexto(SecaoDFe, QStringLiteral("DadosPFX"), QString::fromLatin1(m_DadosPFX.toBase64()));
    // Sem a chave do INI a senha não é gravada (Base64 simples seria a senha
    // em claro).
    if (!chave.isEmpty()) ini.GravaTexto(SecaoDFe, QStringLiteral("Senha"), Cifrar(Senha(), chave));
    ini.GravaTexto(SecaoDFe, QStringLiteral("NumeroSerie"), m_NumeroSerie);
    ini.GravaTexto(SecaoDFe, QStringLiteral("ArquivoPFX"), m_ArquivoPFX);
    ini.GravaTexto(SecaoDFe, QStringLiteral("URLPFX"), m_URLPFX);
    ini.GravaBool(SecaoDFe, QStringLiteral("VerificarValidade"), m_VerificarValidade);
}

void TCertificadosConf::LerIni(const TArquivoIni& ini)
{
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    // This value and the password are read without offering the current one as fallback, unlike
    // the keys that follow. The current ones are in another form, raw bytes and plain text, and
    // would be wrongly decoded.
    SetDadosPFX(QByteArray::fromBase64(ini.LeTexto(SecaoDFe, QStringLiteral("DadosPFX")).toLatin1()));
    SetSenha(Decifrar(ini.LeTexto(SecaoDFe, QStringLiteral("Senha")), chave));
    SetNumeroSerie(ini.LeTexto(SecaoDFe, QStringLiteral("NumeroSerie"), m_NumeroSerie));
    SetArquivoPFX(ini.LeTexto(SecaoDFe, QStringLiteral("ArquivoPFX"), m_ArquivoPFX));
    SetURLPFX(ini.LeTexto(SecaoDFe, QStringLiteral("URLPFX"), m_URLPFX));
    m_VerificarValidade = ini.LeBool(SecaoDFe, QStringLiteral("VerificarValidade"), m_VerificarValidade);
}

// ---------------------------------------------------------------- TArquivosConf

TArquivosConf::TArquivosConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
TArquivosConf::~TArquivosConf() = default;

// A blank setting means "Docs/" in the program's folder. The result ends in a slash in either
// case, and nothing is created on disk here. PathSchemas follows the same rule with "Schemas/".
QString TArquivosConf::PathSalvar() const
{
    const QString v = m_PathSalvar.trimmed();
    return v.isEmpty() ? PastaDoPrograma() + QStringLiteral("Docs/") : ComBarra(v);
}

QString TArquivosConf::PathSchemas() const
{
    const QString v = m_PathSchemas.trimmed();
    return v.isEmpty() ? PastaDoPrograma() + QStringLiteral("Schemas/") : ComBarra(v);
}

// With no file chosen, the name comes from the resource that holds the built-in table, so a
// resource called "X" is paired with "X.ini" in the program's folder.
QString TArquivosConf::IniServicos() const
{
    if (!m_IniServicos.isEmpty()) return m_IniServicos;
    return PastaDoPrograma() + fpConfiguracoes->WebServices().ResourceName() + QStringLiteral(".ini");
}

// Keeps the rule that a day folder exists just inside a month folder: turning the month off turns
// the day off, and SetSepararPorDia turns the month on.
void TArquivosConf::SetSepararPorMes(bool v)
{
    m_SepararPorMes = v;
    if (!v) m_SepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool v)
{
    m_SepararPorDia = v;
    if (v) m_SepararPorMes = true;
}

// Builds the folder for a document, creates it and returns it without a slash at the end. The
// levels follow m_OrdenacaoPath, and a level whose text is empty is left out. A failure to create
// the folder raises EDoxDFeException from CriarPasta.
QString TArquivosConf::GetPath(const QString& pastaBase, const QString& literal, const QString& CNPJ,
    const QString& IE, const QDate& data, const QString& modeloDescr)
{
    QString dir = pastaBase.isEmpty() ? PathSalvar() : pastaBase;

    // An order that is already set is respected. Otherwise the flags give the order CNPJ, IE,
    // model, date, literal, which stays in the list for later calls.
    if (m_OrdenacaoPath.Vazia()) {
        if (m_SepararPorCNPJ) m_OrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
        if (m_SepararPorIE) m_OrdenacaoPath.Add(TTagOrdenacaoPath::opIE);
        if (m_SepararPorModelo) m_OrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
        if (m_SepararPorAno || m_SepararPorMes || m_SepararPorDia) m_OrdenacaoPath.Add(TTagOrdenacaoPath::opData);
        if (m_AdicionarLiteral) m_OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
    }

    for (TTagOrdenacaoPath item : m_OrdenacaoPath.Lista()) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            // Punctuation is removed, so slashes in a formatted number cannot open extra folder
            // levels. Letters are kept along with digits.
            QString doc = SomenteLetrasDigitos(CNPJ);
            if (doc.isEmpty()) {
                // With no CNPJ given, the certificate's is used. If there is no TDFeSSL, or it
                // yields nothing, the path simply has no CNPJ level.
                if (TDFeSSL* ssl = fpConfiguracoes->SSLDoDono()) doc = SomenteLetrasDigitos(ssl->CertCNPJ());
            }
            if (!doc.isEmpty()) dir = Juntar(dir, doc);
            break;
        }
        case TTagOrdenacaoPath::opModelo: {
            QString modelo = modeloDescr;
            // A caller that gives no model gets the name the owner reports for its own. The
            // download methods rely on this by passing an empty text.
            if (modelo.isEmpty() && fpConfiguracoes->Owner()) modelo = fpConfiguracoes->Owner()->GetNomeModeloDFe();
            // O nome do modelo vem do programa, mas só letras e dígitos viram pasta.
            dir = ComBarra(dir) + SomenteLetrasDigitos(modelo);
            break;
        }
        case TTagOrdenacaoPath::opData: {
            // A null or impossible date falls back to today, so the document still gets a dated
            // folder.
            const QDate d = data.isValid() ? data : QDate::currentDate();
            const QString ano = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            const QString mes = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            const QString dia = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            if (m_SepararPorAno) dir = Juntar(dir, ano);
            if (m_SepararPorMes) {
                // Under a year folder the month is enough; without one the year is joined to it,
                // so that the same month of two years does not share a folder. For 7 March 2024
                // with day folders this gives "2024/03/07" with the year level and "202403/07"
                // without it.
                dir = m_SepararPorAno ? Juntar(dir, mes) : Juntar(dir, ano + mes);
                if (m_SepararPorDia) dir = Juntar(dir, dia);
            }
            break;
        }
        case TTagOrdenacaoPath::opLiteral: {
            const QString lit = SomenteLetrasDigitos(literal);
            // If the path already ends in the literal it is not added again, so a base of
            // "docs/Down" with the literal "Down" does not become "docs/Down/Down".
            if (!lit.isEmpty() && !SemBarraNoFim(dir).endsWith(lit)) dir = Juntar(dir, lit);
            break;
        }
        case TTagOrdenacaoPath::opIE: {
            const QString ie = SomenteDigitos(IE);
            if (!ie.isEmpty()) dir = Juntar(dir, ie);
            break;
        }
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }

    // Slashes may be left at the end, from the base folder or from an empty model name, and are
    // removed so that callers get one uniform form.
    dir = SemBarraNoFim(dir);
    CriarPasta(dir);
    return dir;
}

QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, const QDate& data)
{
    // The first call with no download folder set stores PathSalvar() in the setting, so from then
    // on it counts as chosen and a later change to the save folder does not move it.
    if (m_DownloadDFe.PathDownload.isEmpty()) m_DownloadDFe.PathDownload = PathSalvar();
    QString base = m_DownloadDFe.PathDownload;
    const QString nome = SomenteLetrasDigitos(xNome);
    // The name comes from outside, so just its letters and digits become a folder; a name with
    // none of them adds no level.
    if (m_DownloadDFe.SepararPorNome && !nome.isEmpty()) base = Juntar(base, nome);
    return GetPath(base, QStringLiteral("Down"), CNPJ, IE, data, QString());
}

// Like GetPathDownload, but with the literal "Evento" and, when literals are enabled, one more
// folder for the kind of event.
QString TArquivosConf::GetPathDownloadEvento(TDoxTipoEvento tipoEvento, const QString& xNome, const QString& CNPJ,
    const QString& IE, const QDate& data)
{
    if (m_DownloadDFe.PathDownload.isEmpty()) m_DownloadDFe.PathDownload = PathSalvar();
    QString base = m_DownloadDFe.PathDownload;
    const QString nome = SomenteLetrasDigitos(xNome);
    if (m_DownloadDFe.SepararPorNome && !nome.isEmpty()) base = Juntar(base, nome);
    QString dir = GetPath(base, QStringLiteral("Evento"), CNPJ, IE, data, QString());
    if (m_AdicionarLiteral) {
        dir = Juntar(dir, TipoEventoToNome(tipoEvento));
        // GetPath created the folder just up to its own last level, so the one added here has to
        // be created as well.
        CriarPasta(dir);
    }
    return dir;
}

void TArquivosConf::Assign(const TArquivosConf& origem)
{
    m_PathSalvar = origem.m_PathSalvar;
    m_PathSchemas = origem.m_PathSchemas;
    m_IniServicos = origem.m_IniServicos;
    m_Salvar = origem.m_Salvar;
    m_AdicionarLiteral = origem.m_AdicionarLiteral;
    m_SepararPorCNPJ = origem.m_SepararPorCNPJ;
    m_SepararPorIE = origem.m_SepararPorIE;
    m_SepararPorModelo = origem.m_SepararPorModelo;
    m_SepararPorAno = origem.m_SepararPorAno;
    // The setters keep the month and day flags consistent with each other, which direct assignment
    // would not do if one of the values were out of step.
    SetSepararPorMes(origem.m_SepararPorMes);
    SetSepararPorDia(origem.m_SepararPorDia);
    m_DownloadDFe.Assign(origem.m_DownloadDFe);
    // The list is emptied first because Add appends; otherwise the levels of the source would
    // follow those already here and folders would be nested twice.
    m_OrdenacaoPath.Clear();
    for (TTagOrdenacaoPath item : origem.m_OrdenacaoPath.Lista()) m_OrdenacaoPath.Add(item);
}

void TArquivosConf::GravarIni(TArquivoIni& ini) const
{
    const QString s = fpConfiguracoes->SessaoIni();
    if (s.isEmpty()) return;
    // The fields are written as they are, not through the getters that fill in defaults. An empty
    // path therefore stays empty in the INI and keeps following the program's folder if that
    // moves.
    ini.GravaTexto(s, QStringLiteral("PathSalvar"), m_PathSalvar);
    ini.GravaTexto(s, QStringLiteral("PathSchemas"), m_PathSchemas);
    ini.GravaTexto(s, QStringLiteral("IniServicos"), m_IniServicos);
    ini.GravaBool(s, QStringLiteral("SalvarArq"), m_Salvar);
    ini.GravaBool(s, QStringLiteral("AdicionarLiteral"), m_AdicionarLiteral);
    ini.GravaBool(s, QStringLiteral("SepararPorCNPJ"), m_SepararPorCNPJ);
    ini.GravaBool(s, QStringLiteral("SepararPorIE"), m_SepararPorIE);
    ini.GravaBool(s, QStringLiteral("SepararPorModelo"), m_SepararPorModelo);
    ini.GravaBool(s, QStringLiteral("SepararPorAno"), m_SepararPorAno);
    ini.GravaBool(s, QStringLiteral("SepararPorMes"), m_SepararPorMes);
    ini.GravaBool(s, QStringLiteral("SepararPorDia"), m_SepararPorDia);
    ini.GravaTexto(s, QStringLiteral("Download.PathDownload"), m_DownloadDFe.PathDownload);
    ini.GravaBool(s, QStringLiteral("Download.SepararPorNome"), m_DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const TArquivoIni& ini)
{
    const QString s = fpConfiguracoes->SessaoIni();
    if (s.isEmpty()) return;
    m_PathSalvar = ini.LeTexto(s, QStringLiteral("PathSalvar"), m_PathSalvar);
    m_PathSchemas = ini.LeTexto(s, QStringLiteral("PathSchemas"), m_PathSchemas);
    m_IniServicos = ini.LeTexto(s, QStringLiteral("IniServicos"), m_IniServicos);
    m_Salvar = ini.LeBool(s, QStringLiteral("SalvarArq"), m_Salvar);
    m_AdicionarLiteral = ini.LeBool(s, QStringLiteral("AdicionarLiteral"), m_AdicionarLiteral);
    m_SepararPorCNPJ = ini.LeBool(s, QStringLiteral("SepararPorCNPJ"), m_SepararPorCNPJ);
    m_SepararPorIE = ini.LeBool(s, QStringLiteral("SepararPorIE"), m_SepararPorIE);
    m_SepararPorModelo = ini.LeBool(s, QStringLiteral("SepararPorModelo"), m_SepararPorModelo);
    m_SepararPorAno = ini.LeBool(s, QStringLiteral("SepararPorAno"), m_SepararPorAno);
    // Month before day matters when the INI contradicts itself. With month 0 and day 1, the day
    // setter runs last and turns both on; in the opposite order the month setter would turn both
    // off.
    SetSepararPorMes(ini.LeBool(s, QStringLiteral("SepararPorMes"), m_SepararPorMes));
    SetSepararPorDia(ini.LeBool(s, QStringLiteral("SepararPorDia"), m_SepararPorDia));
    m_DownloadDFe.PathDownload = ini.LeTexto(s, QStringLiteral("Download.PathDownload"), m_DownloadDFe.PathDownload);
    m_DownloadDFe.SepararPorNome =
        ini.LeBool(s, QStringLiteral("Download.SepararPorNome"), m_DownloadDFe.SepararPorNome);
}

// ---------------------------------------------------------------- TRespTecConf

TRespTecConf::TRespTecConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
TRespTecConf::~TRespTecConf() = default;

void TRespTecConf::Assign(const TRespTecConf& origem)
{
    m_IdCSRT = origem.m_IdCSRT;
    m_CSRT = origem.m_CSRT;
}

void TRespTecConf::GravarIni(TArquivoIni& ini) const
{
    const QString s = fpConfiguracoes->SessaoIni();
    if (s.isEmpty()) return;
    ini.GravaInteiro(s, QStringLiteral("IdCSRT"), m_IdCSRT);
    // O CSRT é um segredo: só vai cifrado com a chave do INI.
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    if (!chave.isEmpty()) ini.GravaTexto(s, QStringLiteral("CSRT"), Cifrar(m_CSRT, chave));
}

void TRespTecConf::LerIni(const TArquivoIni& ini)
{
    const QString s = fpConfiguracoes->SessaoIni();
    if (s.isEmpty()) return;
    m_IdCSRT = ini.LeInteiro(s, QStringLiteral("IdCSRT"), m_IdCSRT);
    // The key is tested first so that an INI without it keeps the current CSRT instead of
    // decrypting a missing value.
    if (ini.ExisteChave(s, QStringLiteral("CSRT"))) {
        const QString chave = fpConfiguracoes->ChaveCryptINI();
        const QString valor = ini.LeTexto(s, QStringLiteral("CSRT"));
        // With no INI key configured, the stored text is taken as it stands. GravarIni writes this
        // value just when there is a key, so such a plain text was not put there by it.
        m_CSRT = chave.isEmpty() ? valor : Decifrar(valor, chave);
    }
}

// ---------------------------------------------------------------- TConfiguracoes

TConfiguracoes::TConfiguracoes(TDoxDFe* owner) : m_Owner(owner)
{
    CriarPartes();
}

// Leaves the parts uncreated. In C++ a virtual call made from a base constructor does not reach
// the derived class, so a class with its own Create methods uses this constructor and calls
// CriarPartes from its own. Until then Assign, GravarIni and LerIni must not be called, since they
// use the parts without testing them.
TConfiguracoes::TConfiguracoes(TDoxDFe* owner, TAdiarPartes) : m_Owner(owner) {}

TConfiguracoes::~TConfiguracoes() = default;

// Each part receives a pointer to this object and uses it for as long as it lives, so the parts
// must not outlive the configuration. Calling this again replaces the parts and loses their
// values.
void TConfiguracoes::CriarPartes()
{
    m_Geral = CreateGeralConf();
    m_WebServices = CreateWebServicesConf();
    m_Certificados = CreateCertificadosConf();
    m_Arquivos = CreateArquivosConf();
    m_RespTec = CreateRespTecConf();
}

// Null when there is no owner or when SSLSeCriado gives none. The setters take null as "nobody to
// tell yet" and just keep the value.
TDFeSSL* TConfiguracoes::SSLDoDono() const
{
    return m_Owner ? m_Owner->SSLSeCriado() : nullptr;
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() { return std::make_unique<TGeralConf>(this); }
std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf()
{
    return std::make_unique<TWebServicesConf>(this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf()
{
    return std::make_unique<TCertificadosConf>(this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() { return std::make_unique<TArquivosConf>(this); }
std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf() { return std::make_unique<TRespTecConf>(this); }

// Copies part by part, so both objects must have had their parts created. The owner is not copied:
// the target goes on talking to its own TDFeSSL.
void TConfiguracoes::Assign(const TConfiguracoes& origem)
{
    m_Geral->Assign(*origem.m_Geral);
    m_WebServices->Assign(*origem.m_WebServices);
    m_Certificados->Assign(*origem.m_Certificados);
    m_Arquivos->Assign(*origem.m_Arquivos);
    m_RespTec->Assign(*origem.m_RespTec);
}

void TConfiguracoes::GravarIni(TArquivoIni& ini) const
{
    m_Geral->GravarIni(ini);
    m_WebServices->GravarIni(ini);
    m_Certificados->GravarIni(ini);
    m_Arquivos->GravarIni(ini);
    m_RespTec->GravarIni(ini);
}

// The library choices load first, so an existing TDFeSSL receives them before the time-outs, the
// proxy and the certificate. If the web services part throws because of the environment, the
// general part is already loaded and the remaining three keep their old values.
void TConfiguracoes::LerIni(const TArquivoIni& ini, bool verificarAmbiente)
{
    m_Geral->LerIni(ini);
    m_WebServices->LerIni(ini, verificarAmbiente);
    m_Certificados->LerIni(ini);
    m_Arquivos->LerIni(ini);
    m_RespTec->LerIni(ini);
}
