/*
 * Extends the common settings tree with what a CT-e needs: document model, layout version, folders
 * and saving rules. TConfiguracoesCTe creates the extended parts through its factory overrides,
 * then sets the ini section and registers the built-in service table. Each part copies, writes and
 * reads its own fields after calling the base, so a new field has to enter Assign, GravarIni and
 * LerIni alike. The path methods choose the literal and leave the folder layout to the common
 * GetPath.
 */
#include "fiscal/cte/DoxCTeConfiguracoes.h"

#include "fiscal/cte/DoxCTeServicos.h"
#include "fiscal/engine/DoxDFe.h"

namespace cte {

// ---------------------------------------------------------------- TGeralConfCTe

TGeralConfCTe::TGeralConfCTe(TConfiguracoes* configuracoes) : TGeralConf(configuracoes) {}

// The numeric code is kept next to the model and must change with it, so the field is not assigned
// directly elsewhere. CT-e and simplified CT-e both give 57, which means the code alone does not
// identify the model.
void TGeralConfCTe::SetModeloDF(TModeloCTe valor)
{
    m_ModeloDF = valor;
    m_ModeloDFCodigo = ModeloCTeToStr(valor).toInt();
}

// A source that has only the common part is accepted: the base fields are copied and the CT-e
// fields keep their values.
void TGeralConfCTe::Assign(const TGeralConf& origem)
{
    TGeralConf::Assign(origem);
    const auto* o = dynamic_cast<const TGeralConfCTe*>(&origem);
    if (!o) return;
    SetModeloDF(o->m_ModeloDF);
    m_VersaoDF = o->m_VersaoDF;
}

// The enumerations are stored by position, so reordering their values would change the meaning of
// ini files already written.
void TGeralConfCTe::GravarIni(TArquivoIni& ini) const
{
    TGeralConf::GravarIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    ini.GravaInteiro(s, QStringLiteral("ModeloDF"), int(m_ModeloDF));
    ini.GravaInteiro(s, QStringLiteral("VersaoDF"), int(m_VersaoDF));
}

void TGeralConfCTe::LerIni(const TArquivoIni& ini)
{
    TGeralConf::LerIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    // Um número fora da enumeração deixa o valor atual.
    const int modelo = ini.LeInteiro(s, QStringLiteral("ModeloDF"), int(m_ModeloDF));
    // The upper limits name the last value of each enumeration; a value added after it would be
    // ignored on reading until the limit moves. The setter is used so that the numeric code
    // follows the model.
    if (modelo >= 0 && modelo <= int(TModeloCTe::moCTeSimp)) SetModeloDF(TModeloCTe(modelo));
    const int versao = ini.LeInteiro(s, QStringLiteral("VersaoDF"), int(m_VersaoDF));
    if (versao >= 0 && versao <= int(TVersaoCTe::ve400)) SetVersaoDF(TVersaoCTe(versao));
}

// ---------------------------------------------------------------- TArquivosConfCTe

TArquivosConfCTe::TArquivosConfCTe(TConfiguracoes* configuracoes) : TArquivosConf(configuracoes) {}

void TArquivosConfCTe::Assign(const TArquivosConf& origem)
{
    TArquivosConf::Assign(origem);
    const auto* o = dynamic_cast<const TArquivosConfCTe*>(&origem);
    if (!o) return;
    m_EmissaoPathCTe = o->m_EmissaoPathCTe;
    m_SalvarEvento = o->m_SalvarEvento;
    m_SalvarApenasCTeProcessados = o->m_SalvarApenasCTeProcessados;
    m_NormatizarMunicipios = o->m_NormatizarMunicipios;
    m_PathCTe = o->m_PathCTe;
    m_PathInu = o->m_PathInu;
    m_PathEvento = o->m_PathEvento;
    m_PathArquivoMunicipios = o->m_PathArquivoMunicipios;
}

void TArquivosConfCTe::GravarIni(TArquivoIni& ini) const
{
    TArquivosConf::GravarIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    ini.GravaBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    ini.GravaBool(s, QStringLiteral("SalvarApenasCTeProcessados"), m_SalvarApenasCTeProcessados);
    ini.GravaBool(s, QStringLiteral("EmissaoPathCTe"), m_EmissaoPathCTe);
    ini.GravaBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    ini.GravaTexto(s, QStringLiteral("PathCTe"), m_PathCTe);
    ini.GravaTexto(s, QStringLiteral("PathInu"), m_PathInu);
    ini.GravaTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    ini.GravaTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

// Each read passes the current value as the default, so a key absent from the file leaves the
// setting as it was.
void TArquivosConfCTe::LerIni(const TArquivoIni& ini)
{
    TArquivosConf::LerIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    m_SalvarEvento = ini.LeBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    m_SalvarApenasCTeProcessados =
        ini.LeBool(s, QStringLiteral("SalvarApenasCTeProcessados"), m_SalvarApenasCTeProcessados);
    m_EmissaoPathCTe = ini.LeBool(s, QStringLiteral("EmissaoPathCTe"), m_EmissaoPathCTe);
    m_NormatizarMunicipios = ini.LeBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    m_PathCTe = ini.LeTexto(s, QStringLiteral("PathCTe"), m_PathCTe);
    m_PathInu = ini.LeTexto(s, QStringLiteral("PathInu"), m_PathInu);
    m_PathEvento = ini.LeTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    m_PathArquivoMunicipios = ini.LeTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

// With modelo 0 the name comes from the component, so a simplified CT-e gives CTeSimp, whereas 57
// gives CTe. Any other unknown number leaves the literal empty.
QString TArquivosConfCTe::GetPathCTe(const QDate& data, const QString& CNPJ, const QString& IE, int modelo)
{
    QString descricao;
    if (modelo == 0)
        descricao = fpConfiguracoes->Owner() ? fpConfiguracoes->Owner()->GetNomeModeloDFe() : QStringLiteral("CTe");
    else if (modelo == 57)
        descricao = QStringLiteral("CTe");
    else if (modelo == 64)
        descricao = QStringLiteral("GTVe");
    else if (modelo == 67)
        descricao = QStringLiteral("CTeOS");
    return GetPath(m_PathCTe, descricao, CNPJ, IE, data, descricao);
}

QString TArquivosConfCTe::GetPathInu(const QDate& data, const QString& CNPJ, const QString& IE)
{
    return GetPath(m_PathInu, QStringLiteral("Inu"), CNPJ, IE, data, QString());
}

// The event type adds its subfolder only with AdicionarLiteral; without it, events of all types
// share one folder. The folder is created at the end because the subfolder is appended after
// GetPath has returned.
QString TArquivosConfCTe::GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ, const QString& IE,
    const QDate& data)
{
    QString pasta = GetPath(m_PathEvento, QStringLiteral("Evento"), CNPJ, IE, data, QString());
    if (AdicionarLiteral()) pasta += QLatin1Char('/') + TipoEventoToNome(tipoEvento);
    CriarPasta(pasta);
    return pasta;
}

// ---------------------------------------------------------------- TConfiguracoesCTe

TConfiguracoesCTe::TConfiguracoesCTe(TDoxDFe* owner) : TConfiguracoes(owner, TAdiarPartes{})
{
    // The parts are created in this body so that the factory overrides below are reached;
    // WebServices() can be used only after that. The resource name set and the one registered must
    // be equal, since the name links the settings to the table.
    CriarPartes();
    SetSessaoIni(QStringLiteral("CTe"));
    WebServices().SetResourceName(QStringLiteral("DoxCTeServicos"));
    RegistrarRecursoServicos(QStringLiteral("DoxCTeServicos"), &DoxCTeServicosIni);
}

// The static_cast in Geral() depends on this type, as the one in Arquivos() depends on
// CreateArquivosConf.
std::unique_ptr<TGeralConf> TConfiguracoesCTe::CreateGeralConf()
{
    return std::make_unique<TGeralConfCTe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfCTe>(this);
}

} // namespace cte
