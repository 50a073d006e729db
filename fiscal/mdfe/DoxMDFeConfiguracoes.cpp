/*
 * Holds the MDF-e settings that extend the shared engine ones: document version, folders and
 * saving options. The two section classes call the base method first in Assign, GravarIni and
 * LerIni and then handle their own fields, so a new setting must be added to all three to be
 * copied and persisted. TConfiguracoesMDFe creates both sections, sets the ini section name they
 * share and registers the service table.
 */
#include "fiscal/mdfe/DoxMDFeConfiguracoes.h"

#include "fiscal/engine/DoxDFe.h"
#include "fiscal/mdfe/DoxMDFeServicos.h"

namespace mdfe {

// ---------------------------------------------------------------- TGeralConfMDFe

TGeralConfMDFe::TGeralConfMDFe(TConfiguracoes* configuracoes) : TGeralConf(configuracoes) {}

void TGeralConfMDFe::Assign(const TGeralConf& origem)
{
    TGeralConf::Assign(origem);
    // Copying from the settings of another document type takes over just the shared part; VersaoDF
    // then stays as it was.
    if (const auto* o = dynamic_cast<const TGeralConfMDFe*>(&origem)) m_VersaoDF = o->m_VersaoDF;
}

void TGeralConfMDFe::GravarIni(TArquivoIni& ini) const
{
    TGeralConf::GravarIni(ini);
    ini.GravaInteiro(fpConfiguracoes->SessaoIni(), QStringLiteral("VersaoDF"), int(m_VersaoDF));
}

void TGeralConfMDFe::LerIni(const TArquivoIni& ini)
{
    TGeralConf::LerIni(ini);
    // Número fora da enumeração: fica a versão atual.
    const int v = ini.LeInteiro(fpConfiguracoes->SessaoIni(), QStringLiteral("VersaoDF"), int(m_VersaoDF));
    // The cast comes after the range check, which takes ve300 as the highest value. A version
    // added after it in the enumeration would be ignored on reading until this limit is raised.
    if (v >= 0 && v <= int(TVersaoMDFe::ve300)) m_VersaoDF = TVersaoMDFe(v);
}

// ---------------------------------------------------------------- TArquivosConfMDFe

TArquivosConfMDFe::TArquivosConfMDFe(TConfiguracoes* configuracoes) : TArquivosConf(configuracoes) {}

void TArquivosConfMDFe::Assign(const TArquivosConf& origem)
{
    TArquivosConf::Assign(origem);
    const auto* o = dynamic_cast<const TArquivosConfMDFe*>(&origem);
    // As in TGeralConfMDFe, a source of another type has none of these fields, so the current
    // values remain.
    if (!o) return;
    m_EmissaoPathMDFe = o->m_EmissaoPathMDFe;
    m_SalvarApenasMDFeProcessados = o->m_SalvarApenasMDFeProcessados;
    m_NormatizarMunicipios = o->m_NormatizarMunicipios;
    m_PathMDFe = o->m_PathMDFe;
    m_PathEvento = o->m_PathEvento;
    m_PathArquivoMunicipios = o->m_PathArquivoMunicipios;
    m_SalvarEvento = o->m_SalvarEvento;
}

void TArquivosConfMDFe::GravarIni(TArquivoIni& ini) const
{
    TArquivosConf::GravarIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    ini.GravaBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    ini.GravaBool(s, QStringLiteral("SalvarApenasMDFeProcessados"), m_SalvarApenasMDFeProcessados);
    ini.GravaBool(s, QStringLiteral("EmissaoPathMDFe"), m_EmissaoPathMDFe);
    ini.GravaBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    ini.GravaTexto(s, QStringLiteral("PathMDFe"), m_PathMDFe);
    ini.GravaTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    ini.GravaTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

void TArquivosConfMDFe::LerIni(const TArquivoIni& ini)
{
    TArquivosConf::LerIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    m_SalvarEvento = ini.LeBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    m_SalvarApenasMDFeProcessados =
        ini.LeBool(s, QStringLiteral("SalvarApenasMDFeProcessados"), m_SalvarApenasMDFeProcessados);
    m_EmissaoPathMDFe = ini.LeBool(s, QStringLiteral("EmissaoPathMDFe"), m_EmissaoPathMDFe);
    m_NormatizarMunicipios = ini.LeBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    m_PathMDFe = ini.LeTexto(s, QStringLiteral("PathMDFe"), m_PathMDFe);
    m_PathEvento = ini.LeTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    m_PathArquivoMunicipios = ini.LeTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

QString TArquivosConfMDFe::GetPathMDFe(const QDate& data, const QString& CNPJ, const QString& IE)
{
    return GetPath(m_PathMDFe, QStringLiteral("MDFe"), CNPJ, IE, data, QStringLiteral("MDFe"));
}

QString TArquivosConfMDFe::GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ, const QString& IE,
    const QDate& data)
{
    QString dir = GetPath(m_PathEvento, QStringLiteral("Evento"), CNPJ, IE, data, QStringLiteral("MDFe"));
    // With literals enabled, each event type gets its own level below the folder from GetPath.
    // That level is appended after GetPath has run, so it needs its own CriarPasta. Without
    // literals, all event types share one folder.
    if (AdicionarLiteral()) {
        dir += QLatin1Char('/') + TipoEventoToNome(tipoEvento);
        CriarPasta(dir);
    }
    return dir;
}

// ---------------------------------------------------------------- TConfiguracoesMDFe

TConfiguracoesMDFe::TConfiguracoesMDFe(TDoxDFe* owner) : TConfiguracoes(owner, TAdiarPartes{})
{
    // CriarPartes runs in this body because virtual calls from the base constructor would not
    // reach the two Create methods below. It must come before WebServices() is used. The resource
    // name given there has to equal the one registered in the last line, since the name is what
    // ties the two together.
    CriarPartes();
    SetSessaoIni(QStringLiteral("MDFe"));
    WebServices().SetResourceName(QStringLiteral("DoxMDFeServicos"));
    RegistrarRecursoServicos(QStringLiteral("DoxMDFeServicos"), &DoxMDFeServicosIni);
}

std::unique_ptr<TGeralConf> TConfiguracoesMDFe::CreateGeralConf()
{
    return std::make_unique<TGeralConfMDFe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesMDFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfMDFe>(this);
}

} // namespace mdfe
