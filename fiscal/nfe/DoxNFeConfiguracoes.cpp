/*
 * Adds the NF-e and NFC-e settings to the common configuration tree, stores them in an INI and
 * works out the folders for documents, inutilizações and events. TConfiguracoesNFe creates the two
 * specialised parts during its construction, and each part reads and writes in the section given
 * by its configuration's SessaoIni. Assign, GravarIni and LerIni run the base version first and
 * then handle the fields added here. A new setting therefore has to appear in all three, with the
 * same key text in GravarIni and LerIni.
 */
#include "fiscal/nfe/DoxNFeConfiguracoes.h"

#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFeServicos.h"

namespace {

// Accepts a stored integer from 0 up to ultimo; -1 or ultimo + 1 gives back atual, so a damaged
// INI can't put the field outside its enum. This relies on enumerators numbered from 0 without
// gaps. If a value is added after the one LerIni passes as ultimo, that argument must move too, or
// the new value is written but ignored on reading.
template <typename E>
E LerEnumNFe(const TArquivoIni& ini, const QString& secao, const QString& chave, E atual, E ultimo)
{
    const int v = ini.LeInteiro(secao, chave, int(atual));
    if (v < 0 || v > int(ultimo)) return atual;
    return E(v);
}

// Encryption can yield arbitrary bytes, so Base64 turns them into ASCII that fits on one INI line
// and survives the Latin-1 conversion.
QString Cifrar(const QString& texto, const QString& chave)
{
    return QString::fromLatin1(StrCrypt(texto.toUtf8(), chave.toUtf8()).toBase64());
}

// Reverses the steps of Cifrar: Base64 first, then StrCrypt, which serves both directions, then
// UTF-8. The key must be the one used for writing.
QString Decifrar(const QString& base64, const QString& chave)
{
    return QString::fromUtf8(StrCrypt(QByteArray::fromBase64(base64.toLatin1()), chave.toUtf8()));
}

} // namespace

// ---------------------------------------------------------------- TGeralConfNFe

TGeralConfNFe::TGeralConfNFe(TConfiguracoes* configuracoes) : TGeralConf(configuracoes) {}

// Keeps the enum and its numeric code in step, which is why Assign and LerIni go through here
// instead of setting m_ModeloDF. A value other than moNFCe gives 55.
void TGeralConfNFe::SetModeloDF(TpcnModeloDF valor)
{
    m_ModeloDF = valor;
    m_ModeloDFCodigo = valor == TpcnModeloDF::moNFCe ? 65 : 55;
}

void TGeralConfNFe::SetIdCSC(const QString& valor)
{
    // An unset id passed back by LerIni stays empty thanks to this return; without it, the empty
    // text would become "000000".
    if (valor == m_IdCSC) return;
    bool ok = false;
    const qlonglong n = valor.trimmed().toLongLong(&ok);
    // Six is a minimum width: " 42 " becomes "000042", while "1234567" keeps its seven digits.
    m_IdCSC = QStringLiteral("%1").arg(ok ? n : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::SetCSC(const QString& valor)
{
    if (valor == m_CSC) return;
    m_CSC = valor.trimmed();
}

// An origin that isn't a TGeralConfNFe still passes on its common settings; the fields below then
// keep their current values.
void TGeralConfNFe::Assign(const TGeralConf& origem)
{
    TGeralConf::Assign(origem);
    const auto* o = dynamic_cast<const TGeralConfNFe*>(&origem);
    if (!o) return;
    SetModeloDF(o->m_ModeloDF);
    m_VersaoDF = o->m_VersaoDF;
    m_AtualizarXMLCancelado = o->m_AtualizarXMLCancelado;
    // Copied without the setter because the origin's own setter has already normalised it.
    m_IdCSC = o->m_IdCSC;
    m_CSC = o->m_CSC;
    m_VersaoQRCode = o->m_VersaoQRCode;
    m_CamposFatObrigatorios = o->m_CamposFatObrigatorios;
    m_ForcarGerarTagRejeicao938 = o->m_ForcarGerarTagRejeicao938;
    m_ForcarGerarTagRejeicao906 = o->m_ForcarGerarTagRejeicao906;
}

void TGeralConfNFe::GravarIni(TArquivoIni& ini) const
{
    TGeralConf::GravarIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    ini.GravaInteiro(s, QStringLiteral("ModeloDF"), int(m_ModeloDF));
    ini.GravaInteiro(s, QStringLiteral("VersaoDF"), int(m_VersaoDF));
    ini.GravaBool(s, QStringLiteral("AtualizarXMLCancelado"), m_AtualizarXMLCancelado);
    ini.GravaTexto(s, QStringLiteral("IdCSC"), m_IdCSC);
    // O CSC é um segredo: só vai cifrado com a chave do INI.
    const QString chave = fpConfiguracoes->ChaveCryptINI();
    // With no INI key configured, the CSC entry is skipped and not written in clear, so an entry
    // already in the INI isn't updated by this call.
    if (!chave.isEmpty()) ini.GravaTexto(s, QStringLiteral("CSC"), Cifrar(m_CSC, chave));
    ini.GravaInteiro(s, QStringLiteral("VersaoQRCode"), int(m_VersaoQRCode));
    ini.GravaBool(s, QStringLiteral("CamposFatObrigatorios"), m_CamposFatObrigatorios);
    // The entry name differs from the field name; LerIni looks for this same text, so changing it
    // on one side would lose the stored choice.
    ini.GravaInteiro(s, QStringLiteral("TagNT2018005"), int(m_ForcarGerarTagRejeicao938));
    ini.GravaInteiro(s, QStringLiteral("ForcarGerarTagRejeicao906"), int(m_ForcarGerarTagRejeicao906));
}

// Current values serve as defaults for the reads, so a partial INI changes just the settings it
// contains.
void TGeralConfNFe::LerIni(const TArquivoIni& ini)
{
    TGeralConf::LerIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    SetModeloDF(LerEnumNFe(ini, s, QStringLiteral("ModeloDF"), m_ModeloDF, TpcnModeloDF::moNFCe));
    SetVersaoDF(LerEnumNFe(ini, s, QStringLiteral("VersaoDF"), m_VersaoDF, TpcnVersaoDF::ve400));
    m_AtualizarXMLCancelado = ini.LeBool(s, QStringLiteral("AtualizarXMLCancelado"), m_AtualizarXMLCancelado);
    SetIdCSC(ini.LeTexto(s, QStringLiteral("IdCSC"), m_IdCSC));
    // GravarIni can leave this entry out, and in that case the CSC already in memory has to
    // survive the reading.
    if (ini.ExisteChave(s, QStringLiteral("CSC"))) {
        const QString chave = fpConfiguracoes->ChaveCryptINI();
        const QString valor = ini.LeTexto(s, QStringLiteral("CSC"));
        // Without an INI key the text is taken as plain, which allows a CSC typed by hand into the
        // file.
        SetCSC(chave.isEmpty() ? valor : Decifrar(valor, chave));
    }
    m_VersaoQRCode = LerEnumNFe(ini, s, QStringLiteral("VersaoQRCode"), m_VersaoQRCode, TpcnVersaoQrCode::veqr300);
    m_CamposFatObrigatorios = ini.LeBool(s, QStringLiteral("CamposFatObrigatorios"), m_CamposFatObrigatorios);
    m_ForcarGerarTagRejeicao938 =
        LerEnumNFe(ini, s, QStringLiteral("TagNT2018005"), m_ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtSempre);
    m_ForcarGerarTagRejeicao906 = LerEnumNFe(ini, s, QStringLiteral("ForcarGerarTagRejeicao906"),
        m_ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtSempre);
}

// ---------------------------------------------------------------- TArquivosConfNFe

TArquivosConfNFe::TArquivosConfNFe(TConfiguracoes* configuracoes) : TArquivosConf(configuracoes) {}

// Follows the same pattern as TGeralConfNFe: common part first, then these fields if the origin
// has them.
void TArquivosConfNFe::Assign(const TArquivosConf& origem)
{
    TArquivosConf::Assign(origem);
    const auto* o = dynamic_cast<const TArquivosConfNFe*>(&origem);
    if (!o) return;
    m_EmissaoPathNFe = o->m_EmissaoPathNFe;
    m_SalvarEvento = o->m_SalvarEvento;
    m_SalvarApenasNFeProcessadas = o->m_SalvarApenasNFeProcessadas;
    m_NormatizarMunicipios = o->m_NormatizarMunicipios;
    m_PathNFe = o->m_PathNFe;
    m_PathInu = o->m_PathInu;
    m_PathEvento = o->m_PathEvento;
    m_PathArquivoMunicipios = o->m_PathArquivoMunicipios;
}

void TArquivosConfNFe::GravarIni(TArquivoIni& ini) const
{
    TArquivosConf::GravarIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    ini.GravaBool(s, QStringLiteral("EmissaoPathNFe"), m_EmissaoPathNFe);
    ini.GravaBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    ini.GravaBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), m_SalvarApenasNFeProcessadas);
    ini.GravaBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    ini.GravaTexto(s, QStringLiteral("PathNFe"), m_PathNFe);
    ini.GravaTexto(s, QStringLiteral("PathInu"), m_PathInu);
    ini.GravaTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    ini.GravaTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

// Paths are taken as stored, with no check that the folders exist.
void TArquivosConfNFe::LerIni(const TArquivoIni& ini)
{
    TArquivosConf::LerIni(ini);
    const QString s = fpConfiguracoes->SessaoIni();
    m_EmissaoPathNFe = ini.LeBool(s, QStringLiteral("EmissaoPathNFe"), m_EmissaoPathNFe);
    m_SalvarEvento = ini.LeBool(s, QStringLiteral("SalvarEvento"), m_SalvarEvento);
    m_SalvarApenasNFeProcessadas =
        ini.LeBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), m_SalvarApenasNFeProcessadas);
    m_NormatizarMunicipios = ini.LeBool(s, QStringLiteral("NormatizarMunicipios"), m_NormatizarMunicipios);
    m_PathNFe = ini.LeTexto(s, QStringLiteral("PathNFe"), m_PathNFe);
    m_PathInu = ini.LeTexto(s, QStringLiteral("PathInu"), m_PathInu);
    m_PathEvento = ini.LeTexto(s, QStringLiteral("PathEvento"), m_PathEvento);
    m_PathArquivoMunicipios = ini.LeTexto(s, QStringLiteral("PathArquivoMunicipios"), m_PathArquivoMunicipios);
}

// The model code picks the folder description: 65 gives "NFCe", while 57 matches no branch and
// leaves it empty. Code 0 asks the owning component, with "NFe" as fallback because the
// configuration can exist without an owner.
QString TArquivosConfNFe::GetPathNFe(const QDate& data, const QString& CNPJ, const QString& IE, int modelo)
{
    QString descricao;
    if (modelo == 0) {
        descricao = fpConfiguracoes->Owner() ? fpConfiguracoes->Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
    } else if (modelo == 55) {
        descricao = QStringLiteral("NFe");
    } else if (modelo == 65) {
        descricao = QStringLiteral("NFCe");
    }
    // The description goes in twice, once as the folder literal and once as the model description.
    return GetPath(m_PathNFe, descricao, CNPJ, IE, data, descricao);
}

// Takes no date parameter, so a call made after midnight is resolved with the new day.
QString TArquivosConfNFe::GetPathInu(const QString& CNPJ, const QString& IE, const QString& modeloDescr)
{
    return GetPath(m_PathInu, QStringLiteral("Inu"), CNPJ, IE, QDate::currentDate(), modeloDescr);
}

QString TArquivosConfNFe::GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ, const QString& IE,
    const QDate& data)
{
    // The model description is left empty here, so the event path isn't given a model.
    QString dir = GetPath(m_PathEvento, QStringLiteral("Evento"), CNPJ, IE, data, QString());
    if (AdicionarLiteral()) {
        dir += QLatin1Char('/') + TipoEventoToNome(tipoEvento);
        // The event-type level is appended after GetPath has returned, so it has to be created
        // separately.
        CriarPasta(dir);
    }
    return dir;
}

// ---------------------------------------------------------------- TConfiguracoesNFe

TConfiguracoesNFe::TConfiguracoesNFe(TDoxDFe* owner) : TConfiguracoes(owner, TAdiarPartes{})
{
    // Has to run in this body: during the base constructor, virtual calls would not reach the
    // overrides below. TAdiarPartes tells the base to postpone the creation, and the parts must
    // exist before WebServices() is used two lines down.
    CriarPartes();
    SetSessaoIni(QStringLiteral("NFe"));
    WebServices().SetResourceName(QStringLiteral("DoxNFeServicos"));
    // Must carry the same name as SetResourceName above, since that name links the web services to
    // the content supplied by DoxNFeServicosIni.
    RegistrarRecursoServicos(QStringLiteral("DoxNFeServicos"), &DoxNFeServicosIni);
}

// The object made here must remain a TGeralConfNFe or a class derived from it, because Geral()
// casts to that type without checking.
std::unique_ptr<TGeralConf> TConfiguracoesNFe::CreateGeralConf()
{
    return std::make_unique<TGeralConfNFe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfNFe>(this);
}
