/*
 * Translates enumeration values into the text codes used in fiscal documents, and back. A value's
 * ordinal is its index in a code table, so enumeration and table must keep the same order; macros
 * generate the writer and reader functions from these tables. Writers give an empty string for a
 * value past the table, while plain readers throw EDoxException on unknown text and the Try forms
 * return false. Event types and distribution schemas have lists of their own. The only state that
 * changes at run time is a lock-protected registry of event converters, which must be filled
 * before StrToTpEventoDFe can find one.
 */
#include "fiscal/engine/DoxDFeConversao.h"

#include <array>
#include <type_traits>
#include <mutex>
#include <shared_mutex>

namespace {

// Tabelas de códigos, na ordem dos valores de cada enumeração.
const char* const kDoxTipoImpressao[] = {"0", "1", "2", "3", "4", "5", "6"};
// Codes start at 1 while ordinals start at 0, so casting the enumeration to int does not give the
// code: ordinal 0 is written as "1".
const char* const kDoxTipoEmissao[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kDoxTipoAmbiente[] = {"1", "2"};
const char* const kDoxProcessoEmissao[] = {"0", "1", "2", "3", "4"};
const char* const kModal[] = {"01", "02", "03", "04", "05", "06"};
// The order is inverted compared with a bool: ordinal 0 is written as "1" and ordinal 1 as "0".
const char* const kIndicador[] = {"1", "0"};
// A leading empty entry makes ordinal 0 mean "not given", and empty text is then read without an
// error. Tables without such an entry reject empty text.
const char* const kIndicadorEx[] = {"", "1", "0"};
const char* const kSituacaoDFe[] = {"1", "2", "3", "4"};
const char* const kTipoNFe[] = {"0", "1"};
// Here the empty entry comes last, so a zero-initialised value is written as "0" and not as empty
// text.
const char* const kOrigemMercadoria[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
const char* const kCSOSNIcms[] = {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
// The codes have gaps, so position and number part ways: index 8 is "09" but index 9 is "49". A
// new code inserted in the middle shifts every later one and needs the same insertion in the
// enumeration.
const char* const kCSTPis[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
const char* const kCSTCofins[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
const char* const kTipoRodado[] = {"00", "01", "02", "03", "04", "05", "06"};
const char* const kTipoCarroceria[] = {"00", "01", "02", "03", "04", "05"};
const char* const ktpIntegra[] = {"", "1", "2"};
const char* const kUnidTransp[] = {"1", "2", "3", "4", "5", "6", "7"};
const char* const kUnidCarga[] = {"1", "2", "3", "4"};
const char* const ktpProp[] = {"0", "1", "2"};
const char* const kUnidMed[] = {"00", "01", "02", "03", "04", "05"};
const char* const kTipoNavegacao[] = {"0", "1"};
const char* const kindIEDest[] = {"1", "2", "9"};
// "0" sits at the end, at ordinal 6, so ordinal 0 is written as "1".
const char* const kRegTribISSQN[] = {"1", "2", "3", "4", "5", "6", "0"};
const char* const kindIncentivo[] = {"1", "2"};
const char* const ktpNFDebito[] = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
const char* const ktpEnteGov[] = {"", "1", "2", "3", "4", "5", "6"};
const char* const ktpOperGov[] = {"", "1", "2", "3", "4"};
const char* const kCSTIBSCBS[] = {"", "000", "010", "011", "200", "220", "221", "222", "400", "410", "510", "515", "550", "620", "800", "810", "811", "820", "830"};
const char* const kcCredPres[] = {"", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13"};
const char* const kIndAceitacao[] = {"0", "1"};
// Empty and "0" are different values here: ordinal 0 is written as nothing, ordinal 1 as "0".
const char* const kTpCredPresIBSZFM[] = {"", "0", "1", "2", "3", "4"};
const char* const ktpALCZFMCBS[] = {"1", "2"};

// CST do ICMS: códigos escritos e chaves lidas.
const char* const kCSTIcmsEscrito[] = {"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80",
    "81", "90", "90", "SN", "10", "90", "41", "60", "02", "15", "53", "61", "01", "12", "13", "14", "21", "72",
    "73", "74", "20"};
// Runs parallel to the written table, entry by entry. Variants that share a written code get a
// distinct key here: "10part" reads as ordinal 17, which is written as "10", and "10" reads back
// as ordinal 2. Writing and then reading therefore loses the variant, and the caller must add the
// suffix to keep it.
const char* const kCSTIcmsLido[] = {"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80",
    "81", "90", "91", "SN", "10part", "90part", "41rep", "60rep", "02", "15", "53", "61", "01", "12", "13", "14",
    "21", "72", "73", "74", "20part"};

// Converts the table text on each call; SchemaDFeToNome uses it, while the macro-generated writers
// use the cached form below.
template <typename E, size_t N>
QString Escreve(E valor, const char* const (&codigos)[N])
{
    // The unsigned cast lets one comparison reject values on both sides, since a negative one
    // would become huge.
    const size_t i = size_t(valor);
    return i < N ? QString::fromUtf8(codigos[i]) : QString();
}

// O mesmo, com os textos da tabela convertidos uma vez só (os escritores
// pedem o mesmo código a cada item): devolve uma cópia compartilhada.
template <auto& Tabela, typename E>
QString EscreveFixo(E valor)
{
    // The size is deduced from the table passed as a template argument, so the cache cannot fall
    // out of step with it.
    constexpr size_t N = std::extent_v<std::remove_reference_t<decltype(Tabela)>>;
    // Each table and enumeration pair has its own static array, filled on first use; the language
    // makes that initialisation thread-safe.
    static const std::array<QString, N> textos = [] {
        std::array<QString, N> t;
        for (size_t k = 0; k < N; ++k) t[k] = QString::fromUtf8(Tabela[k]);
        return t;
    }();
    const size_t i = size_t(valor);
    return i < N ? textos[i] : QString();
}

// Busca exata, do primeiro ao último; o primeiro código igual vence.
template <typename E, size_t N>
bool Procura(const QString& texto, E& valor, const char* const (&codigos)[N])
{
    // The comparison is case-sensitive and trims nothing, so "1" does not match "01". When nothing
    // matches, valor keeps what the caller had in it.
    for (size_t i = 0; i < N; ++i) {
        if (texto == QString::fromUtf8(codigos[i])) {
            valor = E(i);
            return true;
        }
    }
    return false;
}

[[noreturn]] void LancaValorInvalido(const char* tipo, const QString& texto)
{
    // Both arguments go in a single arg call, so a "%1" or "%2" inside the rejected text is not
    // taken for a placeholder.
    throw EDoxException(QStringLiteral("Valor string inválido para %1: %2").arg(QLatin1String(tipo), texto));
}

} // namespace

// The table name is passed as a template argument, which requires an array with static storage.
#define DOX_ESCRITOR(Tipo, Escritor, Tabela) \
    QString Escritor(Tipo valor) { return EscreveFixo<Tabela>(valor); }

// Defines two functions per type: Try plus the reader name, which reports failure through its
// result, and the plain reader, which throws. NomeTipo only feeds the error message.
#define DOX_LEITOR(Tipo, Leitor, Tabela, NomeTipo) \
    bool Try##Leitor(const QString& texto, Tipo& valor) { return Procura(texto, valor, Tabela); } \
    Tipo Leitor(const QString& texto) \
    { \
        Tipo valor{}; \
        if (!Procura(texto, valor, Tabela)) \
            LancaValorInvalido(NomeTipo, texto); \
        return valor; \
    }

// Same throwing reader without the Try form, used for the types that offer no non-throwing read.
#define DOX_LEITOR_SEM_TRY(Tipo, Leitor, Tabela, NomeTipo) \
    Tipo Leitor(const QString& texto) \
    { \
        Tipo valor{}; \
        if (!Procura(texto, valor, Tabela)) \
            LancaValorInvalido(NomeTipo, texto); \
        return valor; \
    }

// Each writer and reader of a type must name the same table for codes to round-trip; TCSTIcms, at
// the end, is the exception and takes its two separate tables. TSituacaoDFe has readers but no
// writer.
DOX_ESCRITOR(TDoxTipoImpressao, TipoImpressaoToStr, kDoxTipoImpressao)
DOX_LEITOR(TDoxTipoImpressao, StrToTipoImpressao, kDoxTipoImpressao, "TDoxTipoImpressao")
DOX_ESCRITOR(TDoxTipoEmissao, TipoEmissaoToStr, kDoxTipoEmissao)
DOX_LEITOR(TDoxTipoEmissao, StrToTipoEmissao, kDoxTipoEmissao, "TDoxTipoEmissao")
DOX_ESCRITOR(TDoxTipoAmbiente, TipoAmbienteToStr, kDoxTipoAmbiente)
DOX_LEITOR(TDoxTipoAmbiente, StrToTipoAmbiente, kDoxTipoAmbiente, "TDoxTipoAmbiente")
DOX_ESCRITOR(TDoxProcessoEmissao, ProcessoEmissaoToStr, kDoxProcessoEmissao)
DOX_LEITOR(TDoxProcessoEmissao, StrToProcessoEmissao, kDoxProcessoEmissao, "TDoxProcessoEmissao")
DOX_ESCRITOR(TModal, ModalToStr, kModal)
DOX_LEITOR(TModal, StrToModal, kModal, "TModal")
DOX_ESCRITOR(TIndicador, IndicadorToStr, kIndicador)
DOX_LEITOR(TIndicador, StrToIndicador, kIndicador, "TIndicador")
DOX_ESCRITOR(TIndicadorEx, IndicadorExToStr, kIndicadorEx)
DOX_LEITOR(TIndicadorEx, StrToIndicadorEx, kIndicadorEx, "TIndicadorEx")
DOX_LEITOR(TSituacaoDFe, StrToSituacaoDFe, kSituacaoDFe, "TSituacaoDFe")
DOX_ESCRITOR(TTipoNFe, TipoNFeToStr, kTipoNFe)
DOX_LEITOR(TTipoNFe, StrToTipoNFe, kTipoNFe, "TTipoNFe")
DOX_ESCRITOR(TOrigemMercadoria, OrigemMercadoriaToStr, kOrigemMercadoria)
DOX_LEITOR(TOrigemMercadoria, StrToOrigemMercadoria, kOrigemMercadoria, "TOrigemMercadoria")
DOX_ESCRITOR(TCSOSNIcms, CSOSNIcmsToStr, kCSOSNIcms)
DOX_LEITOR(TCSOSNIcms, StrToCSOSNIcms, kCSOSNIcms, "TCSOSNIcms")
DOX_ESCRITOR(TCSTPis, CSTPisToStr, kCSTPis)
DOX_LEITOR(TCSTPis, StrToCSTPis, kCSTPis, "TCSTPIS")
DOX_ESCRITOR(TCSTCofins, CSTCofinsToStr, kCSTCofins)
DOX_LEITOR(TCSTCofins, StrToCSTCofins, kCSTCofins, "TCSTCofins")
DOX_ESCRITOR(TTipoRodado, TipoRodadoToStr, kTipoRodado)
DOX_LEITOR(TTipoRodado, StrToTipoRodado, kTipoRodado, "TTipoRodado")
DOX_ESCRITOR(TTipoCarroceria, TipoCarroceriaToStr, kTipoCarroceria)
DOX_LEITOR(TTipoCarroceria, StrToTipoCarroceria, kTipoCarroceria, "TTipoCarroceria")
DOX_ESCRITOR(TtpIntegra, tpIntegraToStr, ktpIntegra)
DOX_LEITOR(TtpIntegra, StrTotpIntegra, ktpIntegra, "TtpIntegra")
DOX_ESCRITOR(TUnidTransp, UnidTranspToStr, kUnidTransp)
DOX_LEITOR(TUnidTransp, StrToUnidTransp, kUnidTransp, "TUnidTransp")
DOX_ESCRITOR(TUnidCarga, UnidCargaToStr, kUnidCarga)
DOX_LEITOR(TUnidCarga, StrToUnidCarga, kUnidCarga, "TUnidCarga")
DOX_ESCRITOR(TtpProp, tpPropToStr, ktpProp)
DOX_LEITOR(TtpProp, StrTotpProp, ktpProp, "TtpProp")
DOX_ESCRITOR(TUnidMed, UnidMedToStr, kUnidMed)
DOX_LEITOR(TUnidMed, StrToUnidMed, kUnidMed, "TUnidMed")
DOX_ESCRITOR(TTipoNavegacao, TipoNavegacaoToStr, kTipoNavegacao)
DOX_LEITOR(TTipoNavegacao, StrToTipoNavegacao, kTipoNavegacao, "TTipoNavegacao")
DOX_ESCRITOR(TindIEDest, indIEDestToStr, kindIEDest)
DOX_LEITOR(TindIEDest, StrToindIEDest, kindIEDest, "TindIEDest")
DOX_ESCRITOR(TRegTribISSQN, RegTribISSQNToStr, kRegTribISSQN)
DOX_LEITOR(TRegTribISSQN, StrToRegTribISSQN, kRegTribISSQN, "TRegTribISSQN")
DOX_ESCRITOR(TindIncentivo, indIncentivoToStr, kindIncentivo)
DOX_LEITOR(TindIncentivo, StrToindIncentivo, kindIncentivo, "TindIncentivo")
DOX_ESCRITOR(TtpNFDebito, tpNFDebitoToStr, ktpNFDebito)
DOX_LEITOR_SEM_TRY(TtpNFDebito, StrTotpNFDebito, ktpNFDebito, "TtpNFDebito")
DOX_ESCRITOR(TtpEnteGov, tpEnteGovToStr, ktpEnteGov)
DOX_LEITOR(TtpEnteGov, StrTotpEnteGov, ktpEnteGov, "TtpEnteGov")
DOX_ESCRITOR(TtpOperGov, tpOperGovToStr, ktpOperGov)
DOX_LEITOR(TtpOperGov, StrTotpOperGov, ktpOperGov, "TtpOperGov")
DOX_ESCRITOR(TCSTIBSCBS, CSTIBSCBSToStr, kCSTIBSCBS)
DOX_LEITOR(TCSTIBSCBS, StrToCSTIBSCBS, kCSTIBSCBS, "TCSTIBSCBS")
DOX_ESCRITOR(TcCredPres, cCredPresToStr, kcCredPres)
DOX_LEITOR(TcCredPres, StrTocCredPres, kcCredPres, "TcCredPres")
DOX_ESCRITOR(TIndAceitacao, IndAceitacaoToStr, kIndAceitacao)
DOX_LEITOR(TIndAceitacao, StrToIndAceitacao, kIndAceitacao, "TIndAceitacao")
DOX_ESCRITOR(TTpCredPresIBSZFM, TpCredPresIBSZFMToStr, kTpCredPresIBSZFM)
DOX_LEITOR_SEM_TRY(TTpCredPresIBSZFM, StrToTpCredPresIBSZFM, kTpCredPresIBSZFM, "TTpCredPresIBSZFM")
DOX_ESCRITOR(TtpALCZFMCBS, tpALCZFMCBSToStr, ktpALCZFMCBS)
DOX_LEITOR(TtpALCZFMCBS, StrTotpALCZFMCBS, ktpALCZFMCBS, "TtpALCZFMCBS")
DOX_ESCRITOR(TCSTIcms, CSTIcmsToStr, kCSTIcmsEscrito)
DOX_LEITOR(TCSTIcms, StrToCSTIcms, kCSTIcmsLido, "TCSTIcms")

QString CSOSNIcmsToGrupo(TCSOSNIcms valor)
{
    // Several codes share one group: 102, 103, 300 and 400 all give "102", and 202 and 203 give
    // "202". With no default label, the empty value and values outside the enumeration reach the
    // final return and give empty text.
    switch (valor) {
    case TCSOSNIcms::csosn101: return QStringLiteral("101");
    case TCSOSNIcms::csosn102:
    case TCSOSNIcms::csosn103:
    case TCSOSNIcms::csosn300:
    case TCSOSNIcms::csosn400: return QStringLiteral("102");
    case TCSOSNIcms::csosn201: return QStringLiteral("201");
    case TCSOSNIcms::csosn202:
    case TCSOSNIcms::csosn203: return QStringLiteral("202");
    case TCSOSNIcms::csosn500: return QStringLiteral("500");
    case TCSOSNIcms::csosn900: return QStringLiteral("900");
    case TCSOSNIcms::csosnVazio: break;
    }
    return QString();
}

void CSOSNIcmsToGrupo(TCSOSNIcms valor, QString& texto)
{
    // For the empty value texto keeps its previous content, unlike the overload above, which
    // returns empty text.
    if (valor != TCSOSNIcms::csosnVazio)
        texto = CSOSNIcmsToGrupo(valor);
}

// ---------------------------------------------------------------------------
// Tipos de evento

namespace {

// Both pointers refer to string literals, so entries own nothing and stay valid for the whole run.
struct EventoInfo {
    const char* nome;
    const char* codigo;
};

// The list macro is expanded into one entry per event, with the identifier turned into text.
// Functions below index this array by ordinal, so the list order must be that of TDoxTipoEvento.
const EventoInfo kEventos[] = {
#define DOX_TE_INFO(nome, codigo) {#nome, codigo},
    DOX_TIPOS_EVENTO(DOX_TE_INFO)
#undef DOX_TE_INFO
};

constexpr size_t kNumEventos = sizeof(kEventos) / sizeof(kEventos[0]);

} // namespace

QString TipoEventoToStr(TDoxTipoEvento valor)
{
    // A value outside the list gives empty text, not an exception.
    const size_t i = size_t(valor);
    return i < kNumEventos ? QString::fromLatin1(kEventos[i].codigo) : QString();
}

QString TipoEventoToNome(TDoxTipoEvento valor)
{
    // These four have names that cutting the prefix would not produce: teCancSubst would become
    // "CancSubst" instead of "CancelamentoPorSubstituicao".
    switch (valor) {
    case TDoxTipoEvento::teautorizadoRedespIntermed: return QStringLiteral("AutorizadoRedespIntermed");
    case TDoxTipoEvento::teautorizadoServMultimodal: return QStringLiteral("AutorizadoServMultimodal");
    case TDoxTipoEvento::teCancSubst: return QStringLiteral("CancelamentoPorSubstituicao");
    case TDoxTipoEvento::teVinculoPgto: return QStringLiteral("VinculoPagamento");
    default: break;
    }
    const size_t i = size_t(valor);
    if (i >= kNumEventos)
        return QString();
    return QString::fromLatin1(kEventos[i].nome).mid(2);   // sem o "te"
}

const std::vector<TDoxTipoEvento>& TodosTiposEvento()
{
    // Built once, on the first call, in ordinal order. The returned reference stays valid until
    // the program's static objects are destroyed.
    static const std::vector<TDoxTipoEvento> todos = [] {
        std::vector<TDoxTipoEvento> v;
        for (size_t i = 0; i < kNumEventos; ++i)
            v.push_back(TDoxTipoEvento(i));
        return v;
    }();
    return todos;
}

// ---------------------------------------------------------------------------
// Esquemas da distribuição

namespace {

// Identifiers become text with their prefix kept, so SchemaDFeToNome returns the full identifier.
const char* const kSchemasDFe[] = {
#define DOX_SCH_NOME(nome) #nome,
    DOX_SCHEMAS_DFE(DOX_SCH_NOME)
#undef DOX_SCH_NOME
};

} // namespace

QString SchemaDFeToNome(TSchemaDFe valor)
{
    return Escreve(valor, kSchemasDFe);
}

TSchemaDFe StrToSchemaDFe(const QString& texto)
{
    // Reduces a schema file name to an identifier before searching: "resNFe_v1.01.xsd" is cut at
    // the first underscore to "resNFe" and then becomes "schresNFe".
    QString nome = texto;
    const qsizetype sublinhado = nome.indexOf(QLatin1Char('_'));
    if (sublinhado >= 0)
        nome = nome.left(sublinhado);
    // This prefix test is case-sensitive, while the comparison in the loop ignores case.
    if (!nome.startsWith(QLatin1String("sch")))
        nome.prepend(QLatin1String("sch"));
    for (size_t i = 0; i < std::size(kSchemasDFe); ++i)
        if (QString::compare(nome, QLatin1String(kSchemasDFe[i]), Qt::CaseInsensitive) == 0)
            return TSchemaDFe(i);
    // The message shows the name after cutting and prefixing, not the text received.
    throw EDoxException(QLatin1Char('"') + nome + QStringLiteral("\" não é um valor TSchemaDFe válido."));
}

// ---------------------------------------------------------------------------
// Registro dos conversores de evento

namespace {

// NomeDFe is held in upper case, which makes lookups by document name independent of case.
struct TStrToTpEventoDFe {
    TConversorTpEvento Conversor;
    QString NomeDFe;
};

// trava guards itens: shared for lookups, exclusive for registration.
struct Registro {
    std::shared_mutex trava;
    std::vector<TStrToTpEventoDFe> itens;
};

Registro& RegistroEventos()
{
    // A local static is created on first use, so static initialisers in other source files can
    // register converters whatever order they run in.
    static Registro r;
    return r;
}

} // namespace

void RegistrarConversorEvento(TConversorTpEvento conversor, const QString& nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    Registro& r = RegistroEventos();
    // The duplicate check and the insertion stay under one exclusive lock; otherwise two threads
    // could both miss the name and add it twice. The first registration wins, and a later one for
    // the same name is silently ignored.
    std::unique_lock trava(r.trava);
    for (const auto& item : r.itens)
        if (item.NomeDFe == nome)
            return;
    r.itens.push_back({std::move(conversor), nome});
}

TDoxTipoEvento StrToTpEventoDFe(bool& ok, const QString& codigo, const QString& nomeDFe)
{
    // Set first so that a missing converter leaves ok false along with teNaoMapeado; when one is
    // found, it receives ok and reports its own outcome.
    ok = false;
    const QString nome = nomeDFe.toUpper();
    // Copied while the lock is held, because a registration after release may reallocate the
    // vector and invalidate references to its items.
    TConversorTpEvento conversor;
    {
        Registro& r = RegistroEventos();
        std::shared_lock trava(r.trava);
        for (const auto& item : r.itens)
            if (item.NomeDFe == nome)
                conversor = item.Conversor;
    }
    // O conversor roda fora da trava (pode, por exemplo, registrar outro).
    if (!conversor)
        return TDoxTipoEvento::teNaoMapeado;
    return conversor(ok, codigo);
}
