/*
 * Keeps CT-e records of models 57 and 67 in the database: listing, saving, loading, deleting,
 * cloning, importing and the status changes around transmission. Each property of the record maps
 * to a column of the same name, and shared column lists build both the SQL text and its
 * parameters, so the two stay in step. A save needs the action and the record set first; a new,
 * imported or cloned CT-e then deals with the model's number counter, the header and the IBS/CBS
 * group. SITUACAO acts as the edit lock, which the free functions at the end also apply to the
 * child tables.
 */
#include "issuing/cte/model.cte.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "issuing/documento/model.documento_comum.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <functional>

using NFComum::Falha;

namespace {

// Label of the warnings and errors raised by the methods of the class; the free functions of the
// unit use the one below.
const QString ClasseCTModel = QStringLiteral("TCTModel");
const QString Unidade = QStringLiteral("model.cte");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(ClasseCTModel, metodo, linha, mensagem);
}

void AvisoUnidade(const QString& rotina, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(Unidade, rotina, linha, mensagem);
}

// Tabelas filhas aceitas pela trava de edição (o nome vai no texto do SQL).
const QStringList TabelasFilhas = {QStringLiteral("CTE_COMP"), QStringLiteral("CTE_CARGA"), QStringLiteral("CTE_DOC"),
                                   QStringLiteral("CTE_DOC_ANT"), QStringLiteral("CTE_IBSCBS")};

// ---------------------------------------------------------------------------
// Colunas: valor de cada propriedade como parâmetro e carga de cada campo

// Nada além de brancos e caracteres de controle.
bool SoBrancos(const QString& texto)
{
    // An empty string counts as blank too, since all_of is true when there is nothing to test. The
    // comparison with 32 catches control characters, and isSpace adds the Unicode spaces above
    // that range.
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() <= 32 || c.isSpace(); });
}

// Textos: NULL quando em branco, senão o texto como está. Inteiros (códigos
// de município e CEP): NULL quando 0. Datas inválidas: NULL.
void Poe(TParametro& p, const QString& v)
{
    // Only a wholly blank text becomes NULL. Nothing is trimmed: "  A " is stored with its spaces.
    if (SoBrancos(v))
        p.Clear();
    else
        p.SetString(v);
}
// The property's type picks the overload, and the result differs for zero: an int of 0 is stored
// as NULL, while an int16_t of 0 is stored as 0. Changing the type of a property in the field list
// therefore changes what the database receives.
void Poe(TParametro& p, int v)
{
    if (v == 0)
        p.Clear();
    else
        p.SetInteger(v);
}
// Zero stays zero here, because in a short code it can be a real value, such as the 0 that
// preparaNovo puts in several fields.
void Poe(TParametro& p, int16_t v)
{
    p.SetInteger(v);
}
void Poe(TParametro& p, Currency v)
{
    p.SetCurrency(v);
}
void Poe(TParametro& p, const QDate& v)
{
    p.SetDate(v);
}
void Poe(TParametro& p, const QTime& v)
{
    p.SetTime(v);
}
void Poe(TParametro& p, const QDateTime& v)
{
    p.SetDateTime(v);
}

// Reading counterpart of Poe. The general template has no body, so a property of a type without a
// specialization below does not build, instead of being read wrongly.
template <typename T>
T Le(const TCampo& c);
template <>
QString Le<QString>(const TCampo& c)
{
    return c.IsNull() ? QString() : c.AsString();
}
// NULL reads as 0, the reverse of what Poe does with an int, so a missing municipality code goes
// out as 0, is stored as NULL and comes back as 0.
template <>
int Le<int>(const TCampo& c)
{
    return c.IsNull() ? 0 : c.AsInteger();
}
// The field is read as a full integer and then narrowed, so the column must hold values within
// -32768 to 32767.
template <>
int16_t Le<int16_t>(const TCampo& c)
{
    return c.IsNull() ? int16_t(0) : int16_t(c.AsInteger());
}
template <>
Currency Le<Currency>(const TCampo& c)
{
    return c.IsNull() ? Currency() : c.AsCurrency();
}
// NULL gives a default QDate, which is invalid; whoever reads the property must test isValid
// instead of comparing with some special date.
template <>
QDate Le<QDate>(const TCampo& c)
{
    return c.IsNull() ? QDate() : c.AsDate();
}
template <>
QTime Le<QTime>(const TCampo& c)
{
    return c.IsNull() ? QTime() : c.AsTime();
}
template <>
QDateTime Le<QDateTime>(const TCampo& c)
{
    return c.IsNull() ? QDateTime() : c.AsDateTime();
}

// The two directions of one column: Poe takes the property to a query parameter, Carrega takes a
// field to the property. Keeping them as functions lets the loops treat columns of different types
// alike.
template <typename Registro>
struct TColuna {
    std::function<void(const Registro&, TParametro&)> Poe;
    std::function<void(Registro&, const TCampo&)> Carrega;
};

// Expanded once for each entry of the field list. The name serves as map key, as column name and
// as the tail of Get and Set, so all of them must match. The macro relies on a local alias called
// Registro and a map called m where it is expanded; regra and tamanho are accepted but not used
// here.
#define BALVEX_CT_COLUNA(tipo, nome, regra, tamanho)                                                                   \
    m.insert(QStringLiteral(#nome), {[](const Registro& r, TParametro& p) { Poe(p, r.Get##nome()); },                  \
                                     [](Registro& r, const TCampo& c) { r.Set##nome(Le<tipo>(c)); }});

// Map from column name to its two functions, built on the first call and shared afterwards. QHash
// keeps no useful order, so SQL text must take its order from the column lists and not from this
// map.
const QHash<QString, TColuna<ICT>>& ColunasCT()
{
    using Registro = ICT;
    static const QHash<QString, TColuna<ICT>> colunas = [] {
        QHash<QString, TColuna<ICT>> m;
        BALVEX_CT_CAMPOS(BALVEX_CT_COLUNA)
        return m;
    }();
    return colunas;
}

// Same construction as ColunasCT, for the IBS/CBS group. The alias Registro changes meaning here,
// which is what lets the one macro serve both records.
const QHash<QString, TColuna<ICTIBSCBS>>& ColunasIBSCBS()
{
    using Registro = ICTIBSCBS;
    static const QHash<QString, TColuna<ICTIBSCBS>> colunas = [] {
        QHash<QString, TColuna<ICTIBSCBS>> m;
        BALVEX_CTIBSCBS_CAMPOS(BALVEX_CT_COLUNA)
        return m;
    }();
    return colunas;
}

#undef BALVEX_CT_COLUNA

// Colunas de uma parte (tomador, remetente ...): só o tomador e o remetente
// têm nome fantasia; só o tomador e o destinatário têm inscrição SUFRAMA.
QStringList ColunasParte(const QString& prefixo, bool comSuframa, bool comFantasia)
{
    // The prefix goes in at the end, over the whole list. With "TOMA_" and both options on, the
    // result has 15 names, from TOMA_CNPJCPF to TOMA_CEP; with "EXP_" and both off, it has 13.
    QStringList c = {QStringLiteral("CNPJCPF"), QStringLiteral("IE")};
    if (comSuframa) c << QStringLiteral("ISUF");
    c << QStringLiteral("XNOME");
    if (comFantasia) c << QStringLiteral("XFANT");
    c << QStringLiteral("FONE") << QStringLiteral("EMAIL") << QStringLiteral("XLGR") << QStringLiteral("NRO")
      << QStringLiteral("XCPL") << QStringLiteral("XBAIRRO") << QStringLiteral("CMUN") << QStringLiteral("XMUN")
      << QStringLiteral("UF") << QStringLiteral("CEP");
    for (QString& nome : c) nome.prepend(prefixo);
    return c;
}

// clang-format off
// Colunas gravadas tanto na inclusão quanto na alteração, com o valor da
// propriedade de mesmo nome (SERIE e NCT ficam de fora: vão à parte).
const QStringList& ColunasDados()
{
    // This one list gives the columns of the INSERT, its parameters, the assignments of the UPDATE
    // and the values filled in by PoeDadosCT. A new column added here reaches all of them, as long
    // as it also exists in the record's field list.
    static const QStringList colunas = [] {
        QStringList c = {QStringLiteral("CFOP"),    QStringLiteral("NATOP"),          QStringLiteral("MODAL"),
                         QStringLiteral("TPSERV"),  QStringLiteral("FORPAG"),         QStringLiteral("TPIMP"),
                         QStringLiteral("TPEMIS"),  QStringLiteral("TPCTE"),          QStringLiteral("INDGLOBALIZADO"),
                         QStringLiteral("INDIETOMA"), QStringLiteral("CMUNENV"),      QStringLiteral("XMUNENV"),
                         QStringLiteral("UFENV"),   QStringLiteral("CMUNINI"),        QStringLiteral("XMUNINI"),
                         QStringLiteral("UFINI"),   QStringLiteral("CMUNFIM"),        QStringLiteral("XMUNFIM"),
                         QStringLiteral("UFFIM"),   QStringLiteral("RETIRA"),         QStringLiteral("XDETRETIRA")};
        c << ColunasParte(QStringLiteral("TOMA_"), true, true) << ColunasParte(QStringLiteral("REM_"), false, true)
          << ColunasParte(QStringLiteral("EXP_"), false, false) << ColunasParte(QStringLiteral("REC_"), false, false)
          << ColunasParte(QStringLiteral("DEST_"), true, false);
        for (const char* nome :
             {"VTPREST", "VREC", "VCARGA", "VCARGAAVERB", "PROPRED", "XOUTCAT", "XDESCSERV", "QCARGA",
              "RNTRC", "CIOT", "LOTA", "DPREV", "TAF", "NROREGESTADUAL", "VEIC_PLACA", "VEIC_UF", "VEIC_RENAVAM",
              "TPFRETAMENTO", "DHVIAGEM",
              "ICMS_CST", "ICMS_VBC", "ICMS_PICMS", "ICMS_VICMS", "ICMS_PREDBC", "ICMS_VCRED", "ICMS_VICMSDESON",
              "ICMS_CBENEF", "ICMS_VBCSTRET", "ICMS_VICMSSTRET", "ICMS_PICMSSTRET", "ICMS_INDSN",
              "ICMS_PREDBC_OUTRAUF", "ICMS_VBC_OUTRAUF", "ICMS_PICMS_OUTRAUF", "ICMS_VICMS_OUTRAUF",
              "DIF_VBCUFFIM", "DIF_PFCPUFFIM", "DIF_PICMSUFFIM", "DIF_PICMSINTER", "DIF_PICMSINTERPART",
              "DIF_VFCPUFFIM", "DIF_VICMSUFFIM", "DIF_VICMSUFINI",
              "VPIS", "VCOFINS", "VIR", "VINSS", "VCSLL", "VTOTTRIB", "VTOTDFE",
              "INFADFISCO", "XCARACAD", "XCARACSER", "XEMI", "XOBS", "ORIGCALC", "DESTCALC"})
            c << QString::fromLatin1(nome);
        return c;
    }();
    return colunas;
}

// Colunas do grupo IBS/CBS gravadas (todas menos ID e ID_CTE).
const QStringList& ColunasIBSCBSGravadas()
{
    // Used for both the INSERT and the UPDATE of the group. ID_CTE is left out because the INSERT
    // sets it separately and the UPDATE uses it in the WHERE.
    static const QStringList colunas = {
        QStringLiteral("CST"),      QStringLiteral("CCLASSTRIB"),      QStringLiteral("VBC"),
        QStringLiteral("PIBSUF"),   QStringLiteral("VIBSUF"),          QStringLiteral("PIBSMUN"),
        QStringLiteral("VIBSMUN"),  QStringLiteral("VIBS"),            QStringLiteral("PCBS"),
        QStringLiteral("VCBS"),     QStringLiteral("PRED_IBS"),        QStringLiteral("PALIQEFET_IBSUF"),
        QStringLiteral("PALIQEFET_IBSMUN"), QStringLiteral("PRED_CBS"), QStringLiteral("PALIQEFET_CBS"),
        QStringLiteral("IS_CST"),   QStringLiteral("IS_CCLASSTRIB"),   QStringLiteral("IS_VBC"),
        QStringLiteral("IS_PALIQ"), QStringLiteral("IS_VALOR")};
    return colunas;
}

// clang-format on

// Linhas de SQL com as colunas (ou os parâmetros) em grupos de oito.
void PoeEmLinhas(TQuorQuery& q, const QStringList& itens, const QString& fim)
{
    // Only the last group receives fim; the others end in a comma. With 20 items the lines hold 8,
    // 8 and 4, and the third is the last because 16 + 8 reaches 20. An empty list writes nothing,
    // not even fim, so a closing parenthesis passed there would be lost.
    for (qsizetype i = 0; i < itens.size(); i += 8) {
        const bool ultima = i + 8 >= itens.size();
        q.AddSQL(QStringLiteral("  ") + itens.mid(i, 8).join(QStringLiteral(", ")) +
                 (ultima ? fim : QStringLiteral(",")));
    }
}

// Turns CFOP into :CFOP and keeps the order, so the VALUES list lines up with the column list it
// came from.
QStringList ComoParametros(const QStringList& colunas)
{
    QStringList p;
    for (const QString& c : colunas) p << QLatin1Char(':') + c;
    return p;
}

// INSERT INTO CTE das colunas dadas (cada uma com o parâmetro de mesmo nome)
// mais as do fim, que cada chamada preenche à sua maneira; devolve o ID.
void PoeInsereCTE(TQuorQuery& q, const QStringList& colunas, const QString& colunasFim, const QString& valoresFim)
{
    // Both lists end in a comma, so colunasFim and valoresFim must not be empty, must name the
    // same number of items in the same order, and must each bring the closing parenthesis. As the
    // command returns the ID, it has to be run with Open and its row read.
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO CTE ("));
    PoeEmLinhas(q, colunas, QStringLiteral(","));
    q.AddSQL(colunasFim);
    q.AddSQL(QStringLiteral("VALUES ("));
    PoeEmLinhas(q, ComoParametros(colunas), QStringLiteral(","));
    q.AddSQL(valoresFim);
    q.AddSQL(QStringLiteral("RETURNING(ID)"));
}

// Turns CFOP into "CFOP = :CFOP" for the SET of an UPDATE. The parameter keeps the column's name,
// so PoeDadosCT and PoeDadosIBSCBS fill an UPDATE just as they fill an INSERT.
QStringList ComoAtribuicoes(const QStringList& colunas)
{
    QStringList p;
    for (const QString& c : colunas) p << c + QStringLiteral(" = :") + c;
    return p;
}

// The SQL text must already be in the query, with a parameter for each column of ColunasDados. A
// name that is not in the field list would give an empty function from value(), and calling it
// throws std::bad_function_call.
void PoeDadosCT(TQuorQuery& q, const ICT& ct)
{
    const auto& mapa = ColunasCT();
    for (const QString& c : ColunasDados()) mapa.value(c).Poe(ct, q.ParamByName(c));
}

// Os textos do grupo IBS/CBS vão mesmo em branco.
void PoeDadosIBSCBS(TQuorQuery& q, const ICTIBSCBS& g)
{
    const auto& mapa = ColunasIBSCBS();
    for (const QString& c : ColunasIBSCBSGravadas()) {
        // The general Poe would turn a blank text into NULL; these two classification codes go
        // through SetString directly so that a blank one is sent as text.
        if (c == QLatin1String("CCLASSTRIB"))
            q.ParamByName(c).SetString(g.GetCCLASSTRIB());
        else if (c == QLatin1String("IS_CCLASSTRIB"))
            q.ParamByName(c).SetString(g.GetIS_CCLASSTRIB());
        else
            mapa.value(c).Poe(g, q.ParamByName(c));
    }
}

// A record without the group yields a new blank one, so the callers can dereference the result and
// the CT-e still gets its row in CTE_IBSCBS.
std::shared_ptr<ICTIBSCBS> GrupoIBSCBS(const ICT& ct)
{
    auto g = ct.GetIBSCBS();
    return g ? g : NovoCTIBSCBS();
}

// Anything other than 57 falls to the counter of model 67, so the model has to be checked before
// coming here, as salvar and Importa do.
QString CampoContador(int modelo)
{
    return modelo == 57 ? QStringLiteral("NF_NUMERO_57") : QStringLiteral("NF_NUMERO_67");
}

QString CampoSerie(int modelo)
{
    return modelo == 57 ? QStringLiteral("NF_SERIE_57") : QStringLiteral("NF_SERIE_67");
}

// Starting number for a counter that does not exist yet in the database. Without configuration it
// is 1, and a configured 0 or negative number is also raised to 1; a configured 350 stays 350.
int NumeroEmMemoria(int modelo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    if (!Config) return 1;
    return std::max(1, modelo == 57 ? Config->GetNFNumero57() : Config->GetNFNumero67());
}

// Já existe outro CT-e do modelo com a série e o número?
bool ExisteNumero(TQuorDB& db, int modelo, int serie, int nct, int idIgnorado)
{
    // idIgnorado keeps a CT-e from being taken as a duplicate of itself while it is altered. The
    // reservation of a new number passes 0, as there is no record to leave out.
    return DocumentoComum::ExisteNumero(db, QStringLiteral("CTE"), QStringLiteral("NCT"), modelo, serie, nct,
                                        idIgnorado);
}

// Contador do modelo sem linha (ou em branco): começa no número em memória.
// A criação confirma por si: chame antes de gravar qualquer coisa no db.
void GaranteContador(TQuorDB& db, int modelo)
{
    DocumentoComum::GaranteContador(db, CampoContador(modelo), modelo == 57 ? 57 : 67, NumeroEmMemoria(modelo));
}

// Reserva o próximo número do contador (um número que já existe na série é
// pulado). Lança quando o contador não tem número.
int ReservaNumero(TQuorDB& db, const QString& campo, int modelo, int serie)
{
    // The check for an existing number is tied to the model and the series, so the same number may
    // be in use in another series without being skipped. Call this inside a transaction: undoing
    // it is what gives the number back.
    const int numero =
        DocumentoComum::ReservaNumero(db, campo, QString::number(serie), [&](int n) { return ExisteNumero(db, modelo, serie, n, 0); });
    if (numero <= 0) throw EQuor(QStringLiteral("O contador ") + campo + QStringLiteral(" não tem número válido."));
    return numero;
}

// Grupo IBS/CBS do CT-e `id`, com os 20 valores do registro como estão.
void InsereIBSCBS(TQuorDB& db, const ICT& ct, int id)
{
    // Must run after the header, whose ID it needs, and in the same transaction, so that a CT-e is
    // not left without its group. It reuses db.Query, so any result still being read there has to
    // be closed first.
    TQuorQuery& q = db.Query;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO CTE_IBSCBS (ID_CTE,"));
    PoeEmLinhas(q, ColunasIBSCBSGravadas(), QStringLiteral(")"));
    q.AddSQL(QStringLiteral("VALUES (:ID_CTE,"));
    PoeEmLinhas(q, ComoParametros(ColunasIBSCBSGravadas()), QStringLiteral(")"));
    PoeDadosIBSCBS(q, *GrupoIBSCBS(ct));
    q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
    q.ExecSQL();
}

// Roda o comando condicional já montado em db.Query e confirma; true quando
// o RETURNING devolveu a linha.
bool RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase)
{
    // False here is not a database error: the command ran but its WHERE matched no row, for
    // instance because the CT-e had already left the status the command requires.
    return DocumentoComum::RodaCondicional(db, ClasseCTModel, metodo, linha, frase);
}

using DocumentoComum::PoeSQL;

using DocumentoComum::PoeMotivo;
using DocumentoComum::ProtocoloLimpo;

// ---------------------------------------------------------------------------

class TCTModel final : public ICTModel {
public:
    // The default constructor gives no configuration role of its own, which leaves Config with the
    // global one.
    TCTModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TCTModel(std::shared_ptr<IConfigSessao> sessao, std::shared_ptr<IConfigEmpresa> empresa,
             std::shared_ptr<IConfigFiscal> fiscal, std::shared_ptr<IConfigNumeracao> numeracao)
        : Config(std::move(sessao), std::move(empresa), std::move(fiscal), std::move(numeracao))
    {
    }

    int pendentes(int modelo) override;
    void get(QStandardItemModel& dados, int modelo, const QDate& dataInicial, const QDate& dataFinal) override;
    // The action and the record are kept for the next salvar, which reads both. Returning the
    // model itself allows the calls to be chained; the order between the two does not matter.
    ICTModel& DefinirAcao(int acao) override
    {
        FAcao = acao;
        return *this;
    }
    // The record is shared and not copied: after an insertion, salvar writes the reserved number
    // into it, and the caller sees it in its own pointer.
    ICTModel& DefinirCT(std::shared_ptr<ICT> ct) override
    {
        FCT = std::move(ct);
        return *this;
    }
    bool salvar(int& id) override;
    bool salvar() override
    {
        int id = 0;
        return salvar(id);
    }
    void find(int id, std::shared_ptr<ICT>& ct) override;
    bool exclui(int id) override;
    void preparaNovo(int modelo, std::shared_ptr<ICT>& ct) override;
    bool marcaTransmitindo(int id, const QDateTime& emissao) override;
    bool gravaRetorno(int id, const TRetornoCT& retorno) override;
    bool gravaConsulta(int id, const TRetornoCT& retorno) override;
    int idPorChave(const QString& chave) override;
    bool importa(const std::shared_ptr<ICT>& ct, int& id) override { return Importa(ct, id, 0); }
    // Success requires the CT-e to come back under the ID it had before; being imported under
    // another ID is not enough, since other records refer to the old one.
    bool substituiOutroConteudo(const std::shared_ptr<ICT>& ct, int id) override
    {
        int novo = 0;
        return Importa(ct, novo, id) && novo == id;
    }
    // substituida: o CT-e com outro conteúdo que o cabeçalho substitui (0: novo).
    bool Importa(const std::shared_ptr<ICT>& ct, int& id, int substituida);
    bool clona(int id, int& novoId) override;

private:
    // Partes da gravação (na transação do db; lançam no erro do banco).
    int Insere(TQuorDB& db, int& numero);
    // false quando recusou (já avisado e desfeito).
    bool Altera(TQuorDB& db);

    // 1 inserts; any other value that passes the check in salvar alters the existing CT-e.
    int FAcao = 0;
    std::shared_ptr<ICT> FCT;
    // Configurações que a classe lê (usuário e terminal, dados da empresa,
    // emissão e numeração fiscal); encobre o Config global.
    TConfigPapeis<IConfigSessao, IConfigEmpresa, IConfigFiscal, IConfigNumeracao> Config;
};

// ---------------------------------------------------------------------------
// Contagem e lista

int TCTModel::pendentes(int modelo)
{
    // Pending means draft (0), transmitting (1) or rejected (3): the CT-e that still have no final
    // answer. The query is not wrapped in a try, so a database error goes straight to the caller.
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM CTE WHERE MODELO = :MODELO AND SITUACAO IN (0, 1, 3)"));
    db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    db.Query.Open();
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

// Fills dados with one row for each CT-e of the model in the period. The date shown is that of
// emission or, for a CT-e not yet issued, that of registration; a blank payer name is returned as
// NULL.
void TCTModel::get(QStandardItemModel& dados, int modelo, const QDate& dataInicial, const QDate& dataFinal)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT C.ID, C.MODELO, C.SERIE, C.NCT, C.CHAVE, C.NPROT,"));
        q.AddSQL(QStringLiteral("       COALESCE(C.DATA_EMISSAO, C.DATA_CADASTRO) AS DATA,"));
        q.AddSQL(QStringLiteral("       C.SITUACAO, C.CSTAT, C.XMOTIVO,"));
        q.AddSQL(QStringLiteral("       COALESCE(C.VTPREST, 0) AS VTPREST,"));
        q.AddSQL(QStringLiteral("       NULLIF(TRIM(C.TOMA_XNOME), '') AS TOMADOR,"));
        // The position of each text is the SITUACAO code, from 0 for the draft to 7 for other
        // content at SEFAZ. The "-" holds place 6, which has no status here; removing it would
        // shift the last text to the wrong code.
        for (const QString& l : DocumentoComum::ColunaStatus(
                 QStringLiteral("C"),
                 {QStringLiteral("Rascunho"), QStringLiteral("Transmitindo"), QStringLiteral("Autorizado"),
                  QStringLiteral("Rejeitado"), QStringLiteral("Cancelado"), QStringLiteral("Denegado"),
                  QStringLiteral("-"), QStringLiteral("Autorizado na SEFAZ com outro conteúdo")},
                 DocumentoComum::StatusAguardandoConfirmacao(QStringLiteral("C"), QStringLiteral("57, 67")),
                 QStringLiteral("2, 4")))
            q.AddSQL(l);
        // The same two columns go to the filter and to the ordering, in the same order of
        // preference as the COALESCE above, so the list is filtered and sorted by the date it
        // shows.
        const QStringList datas = {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_CADASTRO")};
        q.AddSQL(QStringLiteral("FROM CTE C"));
        q.AddSQL(QStringLiteral("WHERE C.MODELO = :MODELO"));
        q.AddSQL(DocumentoComum::CondicaoPeriodo(QStringLiteral("C"), datas));
        q.AddSQL(DocumentoComum::OrdemPeriodo(QStringLiteral("C"), datas));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataInicial);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFinal);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseCTModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os CT-e!"), e);
    }
}

// ---------------------------------------------------------------------------
// Gravação e numeração

int TCTModel::Insere(TQuorDB& db, int& numero)
{
    const ICT& ct = *FCT;
    const int modelo = ct.GetMODELO();
    const QString campo = CampoContador(modelo);

    // Comes before the transaction opens, since creating the counter commits on its own and would
    // otherwise confirm half of the work below.
    GaranteContador(db, modelo);

    QStringList colunas = {QStringLiteral("ID_USUARIO"), QStringLiteral("MODELO"), QStringLiteral("SERIE"),
                           QStringLiteral("NCT"),        QStringLiteral("CCT"),    QStringLiteral("TPAMB"),
                           QStringLiteral("CRT")};
    // The seven columns above are the ones the record does not decide freely: they come from the
    // configuration, the counter or the draw. The rest comes from the properties.
    colunas << ColunasDados();

    // Outra estação tomando um número agora: a tentativa é desfeita (o número
    // volta a quem vier) e repetida.
    return DocumentoComum::RepeteNoConflito([&] {
        // Reservation, header and group share this transaction, which is opened again on each
        // attempt. numero is overwritten each time, so at the end it holds the number of the
        // attempt that was confirmed.
        TTransacao transacao(db);
        numero = ReservaNumero(db, campo, modelo, ct.GetSERIE());

        TQuorQuery& q = db.Query;
        // SITUACAO is a literal 0: whatever status the record carries, a saved new CT-e starts as
        // a draft.
        PoeInsereCTE(q, colunas, QStringLiteral("  SITUACAO, DATA_CADASTRO, HORA_CADASTRO)"),
                     QStringLiteral("  0, :DATA_CADASTRO, :HORA_CADASTRO)"));
        PoeDadosCT(q, ct);
        NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.ParamByName(QStringLiteral("SERIE")).SetInteger(ct.GetSERIE());
        q.ParamByName(QStringLiteral("NCT")).SetInteger(numero);
        // O código numérico da chave, sorteado uma vez por CT-e.
        q.ParamByName(QStringLiteral("CCT")).SetInteger(GeraCodigoNumericoAleatorio(numero));
        // In the fiscal layout 1 is production and 2 is the test environment. Without
        // configuration the CT-e falls to 2, so it cannot end up issued for real by omission.
        q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config && Config->GetNFAmbienteProducao() ? 1 : 2);
        q.ParamByName(QStringLiteral("CRT")).SetInteger(Config ? Config->GetRegime() : 0);
        q.Open();
        const int id = q.Fields(0).AsInteger();
        q.Close();
        if (id <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID do CT-e novo."));

        InsereIBSCBS(db, ct, id);

        transacao.Confirma();
        return id;
    });
}

// Updates the header and then the group in one transaction. The UPDATE itself checks the status,
// so the decision does not depend on what was read earlier on the screen.
bool TCTModel::Altera(TQuorDB& db)
{
    const ICT& ct = *FCT;
    const int id = ct.GetID();
    TQuorQuery& q = db.Query;
    // Os avisos saem depois de desfazer: a estação não segura o CT-e com o
    // diálogo aberto.
    TTransacao transacao(db);

    q.SetSQL(QStringLiteral("SELECT NCT, SERIE FROM CTE WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const int numeroGravado = q.Eof() ? 0 : Le<int>(q.FieldByName(QStringLiteral("NCT")));
    const int serieGravada = q.Eof() ? 0 : Le<int>(q.FieldByName(QStringLiteral("SERIE")));
    q.Close();

    const int serie = ct.GetSERIE();
    // A record without a number keeps the stored one: with NCT 0 in the record and 120 in the
    // database, 120 is written again.
    const int numero = ct.GetNCT() > 0 ? ct.GetNCT() : numeroGravado;
    // The search for a duplicate runs only when the series or the number changed. It passes the
    // CT-e's own ID, so a record does not collide with itself.
    if ((serie != serieGravada || numero != numeroGravado) && ExisteNumero(db, ct.GetMODELO(), serie, numero, id)) {
        transacao.Desfaz();
        Aviso(QStringLiteral("salvar"), __LINE__,
              QStringLiteral("Já existe CT-e modelo %1, série %2, número %3 — escolha outra série ou outro número.")
                  .arg(ct.GetMODELO())
                  .arg(serie)
                  .arg(numero));
        return false;
    }

    q.ClearSQL();
    q.AddSQL(QStringLiteral("UPDATE CTE SET"));
    q.AddSQL(QStringLiteral("  SERIE = :SERIE, NCT = :NCT,"));
    PoeEmLinhas(q, ComoAtribuicoes(ColunasDados()), QString());
    // Only a draft (0) or a rejected CT-e (3) can be altered. With the condition inside the
    // UPDATE, a transmission started by another station between the reading and the writing makes
    // it match no row.
    q.AddSQL(QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 3)"));
    q.AddSQL(QStringLiteral("RETURNING ID"));
    PoeDadosCT(q, ct);
    q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
    q.ParamByName(QStringLiteral("NCT")).SetInteger(numero);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    // RETURNING brings the ID only if the row was updated; no row or a NULL ID both mean that
    // nothing was written. Depending on the driver either form can appear, so both are tested.
    const bool gravou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (!gravou) {
        // O CT-e saiu do rascunho (outra estação o transmitiu) ou sumiu: nada
        // é gravado, nem o grupo IBS/CBS.
        const int situacao = DocumentoComum::SituacaoNaConsulta(q, QStringLiteral("CTE"), id);
        transacao.Desfaz();
        // A negative status means the row is gone. Otherwise LiberaEdicaoCTe is called for the
        // message that fits the current status, and its answer is not needed: the save has already
        // failed.
        if (situacao < 0)
            Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("O CT-e deste registro não existe mais!"));
        else
            LiberaEdicaoCTe(situacao);
        return false;
    }

    // Runs only after the header was accepted, so the group cannot change in a CT-e that is
    // already locked.
    q.ClearSQL();
    q.AddSQL(QStringLiteral("UPDATE CTE_IBSCBS SET"));
    PoeEmLinhas(q, ComoAtribuicoes(ColunasIBSCBSGravadas()), QString());
    q.AddSQL(QStringLiteral(" WHERE ID_CTE = :ID_CTE"));
    PoeDadosIBSCBS(q, *GrupoIBSCBS(ct));
    q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(id);
    q.ExecSQL();

    transacao.Confirma();
    return true;
}

// Checks first, then writes, then updates the memory. id is zeroed at the start and filled only on
// the last step, so a refusal leaves 0 in it. Needs DefinirCT and DefinirAcao called before.
bool TCTModel::salvar(int& id)
{
    id = 0;
    if (!FCT) {
        Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("O CT-e não foi informado para salvar!"));
        return false;
    }
    const int modelo = FCT->GetMODELO();
    if (modelo != 57 && modelo != 67) {
        Aviso(QStringLiteral("salvar"), __LINE__, QStringLiteral("Modelo do CT-e inválido (use 57 ou 67)!"));
        return false;
    }
    // The series must be between 0 and 999, the three digits it has in the access key.
    if (!DocumentoComum::ConfereGravacao(ClasseCTModel, {QStringLiteral("CT-e"), QStringLiteral("o")}, FAcao,
                                         FCT->GetID(), FCT->GetSERIE() >= 0 && FCT->GetSERIE() <= 999, FCT->GetNCT()))
        return false;

    TQuorDB db;
    int novoID = 0;
    int numero = 0;
    try {
        if (FAcao == 1) {
            novoID = Insere(db, numero);
        } else {
            // Altera has already shown the reason and undone its work, so there is nothing more to
            // report here.
            if (!Altera(db)) return false;
            novoID = FCT->GetID();
        }
    } catch (const std::exception& e) {
        Falha(db, ClasseCTModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o CT-e!"), e);
    }

    if (FAcao == 1) {
        // Done after the confirmation, so the caller's record never shows a number that was
        // undone.
        FCT->SetNCT(numero);
        // A reserva já deixou o contador do banco em numero + 1, na transação
        // do CT-e; só a memória acompanha. Regravar o CONFIG aqui poria o
        // contador para trás quando outra estação tomou números nesse meio tempo.
        if (Config) Config->LembraNFNumero(modelo, numero + 1);
    }
    id = novoID;
    return true;
}

// ---------------------------------------------------------------------------
// Carga, preparo e exclusão

void TCTModel::find(int id, std::shared_ptr<ICT>& ct)
{
    ct = NovoCT();
    if (id <= 0) return;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT * FROM CTE WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return;
    const auto& colunasCT = ColunasCT();
    for (auto it = colunasCT.cbegin(); it != colunasCT.cend(); ++it) {
        // The registration date and time are skipped and keep what the new record has. They are
        // written once, when the CT-e is inserted, and are not among the columns an alteration
        // sends.
        if (it.key() == QLatin1String("DATA_CADASTRO") || it.key() == QLatin1String("HORA_CADASTRO")) continue;
        it.value().Carrega(*ct, q.FieldByName(it.key()));
    }
    q.Close();

    // Loads a single row. If the CT-e has more than one group, the one with the lowest ID is
    // taken; if it has none, the blank group created with the record stays.
    q.SetSQL(QStringLiteral("SELECT * FROM CTE_IBSCBS WHERE ID_CTE = :ID ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return;
    auto grupo = ct->GetIBSCBS();
    const auto& colunasIBS = ColunasIBSCBS();
    for (auto it = colunasIBS.cbegin(); it != colunasIBS.cend(); ++it)
        it.value().Carrega(*grupo, q.FieldByName(it.key()));
}

// Builds the initial values of a new CT-e in memory only; nothing is written and no number is
// reserved. Any model other than 57 is treated as 67.
void TCTModel::preparaNovo(int modelo, std::shared_ptr<ICT>& ct)
{
    ct = NovoCT();
    const int m = modelo == 57 ? 57 : 67;
    ct->SetMODELO(int16_t(m));
    ct->SetTPCTE(0);
    ct->SetMODAL(1);
    ct->SetTPEMIS(1);
    ct->SetTPIMP(1);
    // Without configuration only the fixed values above are filled, and the remaining properties
    // keep the defaults of the new record.
    if (!Config) return;
    ct->SetTPAMB(Config->GetNFAmbienteProducao() ? 1 : 2);
    const int regime = Config->GetRegime();
    ct->SetCRT(int16_t(regime));
    if (m == 57) ct->SetRNTRC(Config->GetNFRNTRC());
    ct->SetINDGLOBALIZADO(0);
    ct->SetFORPAG(0);
    ct->SetRETIRA(1);
    ct->SetINDIETOMA(9);
    // Regime normal (3) ou Simples com excesso de sublimite (2) destacam o
    // ICMS; os demais são do Simples Nacional.
    const bool destacaICMS = regime == 3 || regime == 2;
    // The two fields go together. With regime 3, CST is 0 and INDSN is 0; with regime 1, CST is 99
    // and INDSN is 1. Changing one rule without the other would describe two different tax regimes
    // in the same CT-e.
    ct->SetICMS_CST(destacaICMS ? 0 : 99);
    ct->SetICMS_INDSN(destacaICMS ? 0 : 1);
    ct->SetSERIE(int16_t(m == 57 ? Config->GetNFSerie57() : Config->GetNFSerie67()));
    // This number is only a forecast for the screen. Insere reserves the real one, which may be
    // higher if another station saved in the meantime, and salvar writes it back to the record.
    ct->SetNCT(m == 57 ? Config->GetNFNumero57() : Config->GetNFNumero67());
}

bool TCTModel::exclui(int id)
{
    if (id <= 0) {
        Aviso(QStringLiteral("exclui"), __LINE__, QStringLiteral("CT-e sem ID para excluir!"));
        return false;
    }
    TQuorDB db;
    // Only a draft can be deleted; a rejected CT-e (3), though still editable, is not. The
    // condition sits in the DELETE itself, so a CT-e that changes status just before is kept, and
    // RETURNING tells whether the row went away.
    PoeSQL(db.Query,
           {QStringLiteral("DELETE FROM CTE WHERE ID = :ID AND SITUACAO = 0"), QStringLiteral("RETURNING ID")});
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return RodaCondicional(db, QStringLiteral("exclui"), __LINE__, QStringLiteral("Erro ao excluir o CT-e!"));
}

// ---------------------------------------------------------------------------
// Transmissão: marca, respostas e busca pela chave

bool TCTModel::marcaTransmitindo(int id, const QDateTime& emissao)
{
    if (id <= 0) {
        Aviso(QStringLiteral("marcaTransmitindo"), __LINE__, QStringLiteral("CT-e sem ID para transmitir!"));
        return false;
    }
    TQuorDB db;
    DocumentoComum::MontaMarca(db.Query, QStringLiteral("CTE"), id, emissao, QString(), QString());
    return DocumentoComum::RodaMarca(db, ClasseCTModel, QStringLiteral("Erro ao marcar o CT-e como transmitindo!"));
}

bool TCTModel::gravaRetorno(int id, const TRetornoCT& retorno)
{
    if (id <= 0) {
        Aviso(QStringLiteral("gravaRetorno"), __LINE__, QStringLiteral("CT-e sem ID para gravar o retorno!"));
        return false;
    }
    const int situacao = retorno.Situacao;
    // Status 4 (cancelled) is refused here and accepted by gravaConsulta. A response just cleared
    // by LimpaRetornoCT passes, because its default status is 3, and is therefore treated as a
    // rejection.
    if (situacao != scAutorizado && situacao != scRejeitado && situacao != scDenegado) {
        Aviso(QStringLiteral("gravaRetorno"), __LINE__,
              QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!"));
        return false;
    }
    TQuorDB db;
    DocumentoComum::MontaRetorno(db.Query, QStringLiteral("CTE"), id, DocumentoComum::RespostaDe(retorno));
    return RodaCondicional(db, QStringLiteral("gravaRetorno"), __LINE__,
                           QStringLiteral("Erro ao gravar o retorno da SEFAZ no CT-e!"));
}

bool TCTModel::gravaConsulta(int id, const TRetornoCT& retorno)
{
    if (id <= 0) {
        Aviso(QStringLiteral("gravaConsulta"), __LINE__, QStringLiteral("CT-e sem ID para gravar a consulta!"));
        return false;
    }
    const int situacao = retorno.Situacao;
    // Accepts the range 2 to 5 and also 7. So 1 (still transmitting) and the unused 6 are refused,
    // while 4, which gravaRetorno does not take, is valid.
    if ((situacao < scAutorizado || situacao > scDenegado) && situacao != scOutroConteudo) {
        Aviso(QStringLiteral("gravaConsulta"), __LINE__,
              QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5 ou 7)!"));
        return false;
    }
    TQuorDB db;
    // The status list passed along leaves out 0: a query result belongs to a CT-e that was already
    // sent, not to a draft.
    DocumentoComum::MontaConsulta(db.Query, QStringLiteral("CTE"), id, DocumentoComum::RespostaDe(retorno),
                                  QStringLiteral("(1, 2, 3, 4, 5, 7)"));
    return RodaCondicional(db, QStringLiteral("gravaConsulta"), __LINE__,
                           QStringLiteral("Erro ao gravar a consulta do CT-e!"));
}

int TCTModel::idPorChave(const QString& chave)
{
    return DocumentoComum::IdPorChave(QStringLiteral("CTE"), chave, ClasseCTModel,
                                      QStringLiteral("Erro ao procurar o CT-e pela chave!"));
}


// ---------------------------------------------------------------------------
// Importação de um cabeçalho pronto

bool TCTModel::Importa(const std::shared_ptr<ICT>& registro, int& id, int substituida)
{
    id = 0;
    // The arguments of ConfereImportacao are evaluated before it can refuse a missing record, so
    // each access to registro has to be protected here.
    const bool veio = registro != nullptr;
    const int modelo = veio ? registro->GetMODELO() : 0;
    if (!DocumentoComum::ConfereImportacao(ClasseCTModel, {QStringLiteral("CT-e"), QStringLiteral("o")}, veio,
                                           modelo == 57 || modelo == 67, QStringLiteral("57 ou 67"),
                                           veio ? registro->GetCHAVE() : QString(), true,
                                           veio ? registro->GetSITUACAO() : 0))
        return false;
    const ICT& ct = *registro;
    // This cleaned form of the key is the one used in the duplicate check, in the extraction of
    // the numeric code and in the CHAVE column.
    const QString chave = Tools->LimpaDoc(ct.GetCHAVE());

    const int serie = ct.GetSERIE();
    const int numero = ct.GetNCT();
    const QString campoSerie = CampoSerie(modelo);
    const QString campoNumero = CampoContador(modelo);

    // Colunas da importação: as da gravação, mais a chave, a emissão e a
    // resposta da SEFAZ que vieram no XML.
    QStringList colunas = {QStringLiteral("ID_USUARIO"), QStringLiteral("MODELO"), QStringLiteral("SERIE"),
                           QStringLiteral("NCT"),        QStringLiteral("CCT"),    QStringLiteral("CHAVE"),
                           QStringLiteral("DATA_EMISSAO"), QStringLiteral("HORA_EMISSAO"), QStringLiteral("TPAMB"),
                           QStringLiteral("CRT")};
    colunas << ColunasDados();
    colunas << QStringLiteral("SITUACAO") << QStringLiteral("CSTAT") << QStringLiteral("XMOTIVO")
            << QStringLiteral("NPROT") << QStringLiteral("DATA_AUTORIZACAO") << QStringLiteral("XML")
            << QStringLiteral("XML_CANCELADO");

    // Both are filled inside the attempt and used after the commit, to bring the memory in line
    // with the counter.
    bool avancou = false;
    int proximo = 0;
    TQuorDB db;
    try {
        // Outra estação está com o contador preso: tenta de novo do início.
        id = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            // O CT-e com outro conteúdo sai (com os filhos) e volta com o
            // mesmo ID e o conteúdo autorizado; as versões enviadas daqui sem
            // desfecho não são a autorizada.
            QList<int> eventos;
            // The old row has to leave before the duplicate check, or it would be found with the
            // same key and number and block its own replacement. The events it had are kept in the
            // list, to be tied again to the new row.
            if (substituida > 0) {
                eventos = DocumentoComum::TiraOutroConteudo(q, QStringLiteral("CTE"), substituida);
                DocumentoComum::RecusaVersoesAbertas(q, modelo, substituida);
            }
            // A refusal returns 0, which is not a valid ID; the test after the try turns it into
            // false. The warning has already been given.
            if (DocumentoComum::JaCadastrado(
                    transacao, QStringLiteral("CTE"), QStringLiteral("NCT"), chave, modelo, serie, numero, ClasseCTModel,
                    QStringLiteral("Este CT-e já está cadastrado (mesma chave de acesso)!"),
                    QStringLiteral("Já existe CT-e modelo %1, série %2, número %3 neste sistema — apague o rascunho "
                                   "que está com esse número antes de importar.")
                        .arg(modelo)
                        .arg(serie)
                        .arg(numero)))
                return 0;

            // O contador precisa existir antes (a criação confirma por si); o
            // resto — cabeçalho, grupo IBS/CBS e avanço dos contadores — é uma
            // transação só: uma falha no meio não deixa nada gravado.
            GaranteContador(db, modelo);

            PoeInsereCTE(q, colunas, QStringLiteral("  DATA_CADASTRO, HORA_CADASTRO)"),
                         QStringLiteral("  :DATA_CADASTRO, :HORA_CADASTRO)"));
            // Only a replacement names the ID explicitly, and the parameter exists only after
            // IncluiComID changes the command. In a plain import the database assigns the ID.
            if (substituida > 0) {
                DocumentoComum::IncluiComID(q);
                q.ParamByName(QStringLiteral("ID")).SetInteger(substituida);
            }
            PoeDadosCT(q, ct);
            NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
            q.ParamByName(QStringLiteral("NCT")).SetInteger(numero);
            // The numeric code is not drawn, since it is already part of the key: in the 44
            // digits, the 35 before it are state, year and month, CNPJ, model, series, number and
            // emission type. These 8 digits follow, and the last one is the check digit.
            q.ParamByName(QStringLiteral("CCT")).SetInteger(chave.mid(35, 8).toInt());
            q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
            // Poe is used where the value may be missing, so that a blank text becomes NULL. The
            // fields set directly with SetInteger keep a 0 as 0.
            Poe(q.ParamByName(QStringLiteral("DATA_EMISSAO")), ct.GetDATA_EMISSAO());
            Poe(q.ParamByName(QStringLiteral("HORA_EMISSAO")), ct.GetHORA_EMISSAO());
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(ct.GetTPAMB());
            q.ParamByName(QStringLiteral("CRT")).SetInteger(ct.GetCRT());
            q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(ct.GetSITUACAO());
            q.ParamByName(QStringLiteral("CSTAT")).SetInteger(ct.GetCSTAT());
            PoeMotivo(q, ct.GetXMOTIVO());
            Poe(q.ParamByName(QStringLiteral("NPROT")), ProtocoloLimpo(ct.GetNPROT()));
            Poe(q.ParamByName(QStringLiteral("DATA_AUTORIZACAO")), ct.GetDATA_AUTORIZACAO());
            Poe(q.ParamByName(QStringLiteral("XML")), ct.GetXML());
            Poe(q.ParamByName(QStringLiteral("XML_CANCELADO")), ct.GetXML_CANCELADO());
            q.Open();
            const int novo = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            if (novo <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID do CT-e importado."));
            // Needs the header already inserted, since the events point to its ID. In a plain
            // import the list is empty.
            DocumentoComum::DevolveEventos(q, QStringLiteral("CTE"), novo, eventos);

            InsereIBSCBS(db, ct, novo);

            // The number came with the document, so the counter is not reserved but moved when
            // needed. The result says whether it moved, and proximo receives the next number.
            avancou = DocumentoComum::AvancaContadores(db, campoSerie, campoNumero, serie, numero, proximo);
            transacao.Confirma();
            return novo;
        });
    } catch (const std::exception& e) {
        id = 0;
        Falha(db, ClasseCTModel, QStringLiteral("importa"), __LINE__,
              QStringLiteral("Erro ao importar o cabeçalho do CT-e!"), e);
    }
    if (id <= 0) return false;

    // O CT-e está gravado: a memória do Config segue o banco (uma falha aqui
    // só vai para o log).
    if (avancou && Config) {
        // The import is already confirmed at this point. Letting an exception out would make the
        // caller believe it failed and try again, only to be told that the CT-e is already
        // registered.
        try {
            if (modelo == 57) Config->SetNFSerie57(serie);
            else Config->SetNFSerie67(serie);
            Config->LembraNFNumero(modelo, proximo);
        } catch (...) {
            db.GravaLog(ClasseCTModel + QStringLiteral(".importa"), TextoDaExcecao(std::current_exception()));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clonagem: as colunas vêm do catálogo do banco, então uma coluna nova no CT-e
// ou nas tabelas filhas é copiada sem mexer aqui. Os nomes de tabela que
// entram no texto do SQL são só os do CT-e (conferidos); os de coluna vêm do
// catálogo.

void ConfereTabelaDoCTe(const QString& tabela, const QString& rotina)
{
    // Table names cannot be query parameters and are joined to the SQL text, so only CTE and the
    // names in TabelasFilhas get through.
    if (tabela != QLatin1String("CTE") && !TabelasFilhas.contains(tabela))
        throw EQuor(Local(Unidade, rotina, __LINE__) + QuebraMensagem + QStringLiteral("Tabela do CT-e desconhecida: ") +
                    tabela);
}

// Colunas guardadas da tabela (fora as deixadas de fora e as calculadas), na
// ordem da tabela, unidas por ", ".
QString ColunasCopiaveis(TQuorDB& db, const QString& tabela, const QString& excluidas)
{
    return DocumentoComum::ColunasCopiaveis(db.Query, tabela, excluidas);
}

// Cada linha filha do CT-e antigo ganha uma gêmea (com ID novo) no CT-e novo,
// na ordem dos IDs (a ordem das listas é a dos IDs).
void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& chave, int idNovo,
                 int idAntigo)
{
    // Here chave is the name of the column that links the child to the CT-e (ID_CTE), not the
    // access key. Without columns there is nothing to copy, and the INSERT would not even be
    // valid.
    if (colunas.trimmed().isEmpty()) return;
    ConfereTabelaDoCTe(tabela, QStringLiteral("CopiaFilhos"));
    DocumentoComum::CopiaFilhos(db, tabela, colunas, chave, idNovo, idAntigo);
}

// Copies the header and the child rows into a new draft with its own number. What identifies or
// results from the issue of the original is left out. idNovo stays 0 unless the whole copy is
// confirmed.
bool TCTModel::clona(int idAntigo, int& idNovo)
{
    idNovo = 0;
    if (idAntigo <= 0) {
        Aviso(QStringLiteral("clona"), __LINE__, QStringLiteral("CT-e sem ID para clonar!"));
        return false;
    }
    TQuorDB db;
    int modelo = 0;
    try {
        modelo = DocumentoComum::ModeloDoDocumento(db, QStringLiteral("CTE"), idAntigo);
        // A negative model means the CT-e was not found. The counter is only prepared when there
        // is something to clone, and before the transaction, because its creation commits by
        // itself.
        if (modelo >= 0) GaranteContador(db, modelo);
    } catch (const std::exception& e) {
        Falha(db, ClasseCTModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar o CT-e!"), e);
    }
    if (modelo < 0) {
        Aviso(QStringLiteral("clona"), __LINE__, QStringLiteral("O CT-e que você quer clonar não existe mais!"));
        return false;
    }

    const QString campo = CampoContador(modelo);
    // The clone takes the current series of the configuration, not that of the original; without
    // configuration it takes series 1.
    const int serie = !Config ? 1 : (modelo == 57 ? Config->GetNFSerie57() : Config->GetNFSerie67());
    int numero = 0;
    int novo = 0;
    try {
        // Outra estação está com o contador preso: tenta de novo do início (o
        // desfazer devolve o número).
        novo = DocumentoComum::RepeteNoConflito([&]() -> int {
            TTransacao transacao(db);
            const QString filhos = QStringLiteral("ID,ID_CTE");
            // The names listed are the columns not copied, and everything else in the table is. A
            // new column that belongs to the issue of one particular CT-e, as the key and the
            // protocol do, must be added to this list, or the clone would inherit it.
            const QString cCTe = ColunasCopiaveis(
                db, QStringLiteral("CTE"),
                QStringLiteral("ID,ID_USUARIO,SERIE,NCT,CCT,CHAVE,DATA_EMISSAO,HORA_EMISSAO,TPAMB,CRT,SITUACAO,CSTAT,"
                               "NPROT,XMOTIVO,DATA_AUTORIZACAO,XML,XML_CANCELADO,DATA_CADASTRO,HORA_CADASTRO,VERSAO"));
            QStringList cFilhos;
            // One entry for each table, in the order of TabelasFilhas; the copy loop further down
            // pairs the two lists by position. ID and ID_CTE are left out because each copied row
            // gets new values for them.
            for (const QString& tabela : TabelasFilhas) cFilhos << ColunasCopiaveis(db, tabela, filhos);

            // Número: a mesma reserva da gravação de um CT-e novo (um número
            // já tomado na série é pulado).
            numero = ReservaNumero(db, campo, modelo, serie);

            TQuorQuery& q = db.Query;
            // The two lists run in parallel: each column takes the expression at the same
            // position. SITUACAO receives a literal 0, so the clone of an authorized or cancelled
            // CT-e is again an editable draft.
            DocumentoComum::MontaClone(q, QStringLiteral("CTE"), cCTe,
                                       {QStringLiteral("ID_USUARIO"), QStringLiteral("SERIE"), QStringLiteral("NCT"),
                                        QStringLiteral("TPAMB"), QStringLiteral("CRT"), QStringLiteral("SITUACAO")},
                                       {QStringLiteral(":ID_USUARIO"), QStringLiteral(":SERIE"), QStringLiteral(":NCT"),
                                        QStringLiteral(":TPAMB"), QStringLiteral(":CRT"), QStringLiteral("0")},
                                       idAntigo);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
            q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
            q.ParamByName(QStringLiteral("NCT")).SetInteger(numero);
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(Config && Config->GetNFAmbienteProducao() ? 1 : 2);
            q.ParamByName(QStringLiteral("CRT")).SetInteger(Config ? Config->GetRegime() : 0);
            const int idClone = DocumentoComum::IDDevolvido(q);
            if (idClone <= 0) throw EQuor(QStringLiteral("O banco não devolveu o ID do CT-e clonado."));

            // Goes through the child tables only after the header exists, since their rows refer
            // to idClone.
            for (qsizetype i = 0; i < TabelasFilhas.size(); ++i)
                CopiaFilhos(db, TabelasFilhas.at(i), cFilhos.at(i), QStringLiteral("ID_CTE"), idClone, idAntigo);

            // Uma origem sem grupo IBS/CBS ainda dá uma cópia com um (vazio).
            q.ClearSQL();
            // Must come after the loop above, which already copies CTE_IBSCBS; run before it, a
            // CT-e with a group would end up with two. RDB$DATABASE has exactly one row in
            // Firebird, so the SELECT yields one new row or none.
            q.AddSQL(QStringLiteral("INSERT INTO CTE_IBSCBS (ID_CTE)"));
            q.AddSQL(QStringLiteral("SELECT CAST(:ID_NOVO AS INTEGER) FROM RDB$DATABASE"));
            q.AddSQL(QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM CTE_IBSCBS WHERE ID_CTE = :ID_CONF)"));
            q.ParamByName(QStringLiteral("ID_NOVO")).SetInteger(idClone);
            q.ParamByName(QStringLiteral("ID_CONF")).SetInteger(idClone);
            q.ExecSQL();

            transacao.Confirma();
            return idClone;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseCTModel, QStringLiteral("clona"), __LINE__, QStringLiteral("Erro ao clonar o CT-e!"), e);
    }

    // A reserva já deixou o contador do banco em numero + 1, na transação do
    // clone: só a memória acompanha (regravar o CONFIG poria o contador para
    // trás quando outra estação tomou números nesse meio tempo).
    if (Config) Config->LembraNFNumero(modelo == 57 ? 57 : 67, numero + 1);
    idNovo = novo;
    return true;
}

} // namespace

// Gives the caller the interface; the class itself stays private to this unit, and each call
// creates a separate model with its own action and record.
std::shared_ptr<ICTModel> NovoCTModel()
{
    return std::make_shared<TCTModel>();
}

// ---------------------------------------------------------------------------
// Situações e travas de edição

QString SituacaoCTeTexto(int situacao)
{
    return DocumentoComum::SituacaoNaFrase(situacao, scDenegado);
}

// The single edit rule for the CT-e: the checks by CT-e and by child row, the failed save and the
// lock used while writing all pass through here, so a change applies to them all.
bool LiberaEdicaoCTe(int situacao)
{
    return DocumentoComum::LiberaEdicao(Unidade, QStringLiteral("LiberaEdicaoCTe"), QStringLiteral("CT-e"), situacao,
                                        SituacaoCTeTexto(situacao));
}

bool CTEmEdicao(int id)
{
    // A missing ID returns false without a warning, unlike a CT-e that was deleted, which is
    // reported.
    if (id <= 0) return false;
    const int situacao = DocumentoComum::SituacaoDoDocumento(QStringLiteral("CTE"), id);
    if (situacao < 0) {
        AvisoUnidade(QStringLiteral("CTEmEdicao"), __LINE__, QStringLiteral("O CT-e deste registro não existe mais!"));
        return false;
    }
    // The answer holds for the moment of the reading. To write based on it, GravaNoCTeEmEdicao
    // takes the writing along and handles a change made by another station.
    return LiberaEdicaoCTe(situacao);
}

// Same check as CTEmEdicao, starting from a row of a child table: id is that of the child, and the
// CT-e is found through its ID_CTE.
bool CTEmEdicaoPeloFilho(const QString& tabela, int id)
{
    if (id <= 0) return false;
    // O nome da tabela entra no texto do SQL: só as tabelas filhas do CT-e.
    const QString t = tabela.trimmed().toUpper();
    // The name is compared after trimming and upper-casing, so " cte_doc " is accepted as CTE_DOC.
    // CTE itself is refused, as it is not a child table.
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, QStringLiteral("CTEmEdicaoPeloFilho"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha do CT-e desconhecida: ") + tabela);
    const int situacao = DocumentoComum::SituacaoPeloFilho(QStringLiteral("CTE"), t, QStringLiteral("ID_CTE"), id);
    if (situacao < 0) {
        AvisoUnidade(QStringLiteral("CTEmEdicaoPeloFilho"), __LINE__,
                     QStringLiteral("O registro não existe mais, ou o CT-e dele foi excluído!"));
        return false;
    }
    return LiberaEdicaoCTe(situacao);
}

namespace {

// What the shared lock needs to know about the CT-e: its table, the messages and the rule for the
// status. It is built once; the function that decides ignores the first argument, since only the
// status matters here.
const DocumentoComum::TTravaDeEdicao& TravaDoCTe()
{
    static const DocumentoComum::TTravaDeEdicao trava{
        QStringLiteral("CTE"), QString(), Unidade, QStringLiteral("CTEmEdicao"),
        QStringLiteral("O CT-e deste registro não existe mais!"),
        QStringLiteral("O CT-e acabou de mudar em outra estação: nada foi gravado. Confira o CT-e e tente de novo."),
        [](int, int situacao) { return LiberaEdicaoCTe(situacao); }};
    return trava;
}

// A tabela filha conferida (o nome vai no texto do SQL).
QString TabelaFilhaDoCTe(const QString& tabela, const QString& rotina)
{
    // Returns the normalized name, and it is this one, not the text received, that must go into
    // the SQL.
    const QString t = tabela.trimmed().toUpper();
    if (!TabelasFilhas.contains(t))
        throw EQuor(Local(Unidade, rotina, __LINE__) + QuebraMensagem +
                    QStringLiteral("Tabela filha do CT-e desconhecida: ") + tabela);
    return t;
}

} // namespace

// Runs grava with the transaction only for a CT-e that can be edited. What grava writes has to go
// through the same db and transaction, or it would not be undone along with the rest.
bool GravaNoCTeEmEdicao(TQuorDB& db, int idCTe, const std::function<bool(TTransacao&)>& grava)
{
    return DocumentoComum::GravaNoDocumentoEmEdicao(db, TravaDoCTe(), idCTe, grava);
}

bool GravaNoCTePeloFilho(TQuorDB& db, const QString& tabela, int id, const std::function<bool(TTransacao&)>& grava)
{
    // Tested before the table name, so an invalid ID gives false even when the name is unknown.
    if (id <= 0) return false;
    const QString t = TabelaFilhaDoCTe(tabela, QStringLiteral("CTEmEdicaoPeloFilho"));
    // The query finds the CT-e that owns the child row, and from there the lock is the same as in
    // GravaNoCTeEmEdicao. The adapter drops the second argument because grava only expects the
    // transaction.
    return DocumentoComum::GravaNoDocumentoPelaLinha(
        db, TravaDoCTe(), {QStringLiteral("SELECT F.ID_CTE FROM ") + t + QStringLiteral(" F WHERE F.ID = :ID")}, id,
        QStringLiteral("CTEmEdicaoPeloFilho"), QStringLiteral("O registro não existe mais, ou o CT-e dele foi excluído!"),
        [&](TTransacao& transacao, int) { return grava(transacao); });
}
