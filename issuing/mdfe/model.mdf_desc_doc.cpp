/*
 * Keeps the access keys listed under an MDF-e's discharge municipalities and offers authorized
 * documents that can still be added. Adding cleans and checks the key in memory first, then does
 * its reads, type rules, duplicate check and writes inside one transaction that holds the manifest
 * row. Removal goes through the same kind of editability guard, reached from the key's own row.
 * The listing, counting and search methods only read. Methods share no member state: each database
 * operation opens its own TQuorDB, and the fixed SQL and limits sit in the anonymous namespace.
 */
#include "issuing/mdfe/model.mdf_desc_doc.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/DocumentosBR.h"

#include <QStandardItemModel>
#include <QStringList>

using NFComum::Falha;

namespace {

const QString Classe = QStringLiteral("TMDFDescDocModel");
// Counted per discharge municipality, not per manifest: with 19999 keys one more is accepted, with
// 20000 it is refused.
constexpr int LimiteChavesPorDescarga = 20000;
// Goes into SELECT FIRST. The search orders by newest emission date, so the rows cut off by the
// limit are the oldest ones.
constexpr int LimiteCandidatos = 300;

// The line comes from the caller because __LINE__ expands where it is written; used in here it
// would report this helper for every notice.
void AvisoDescarga(const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(Classe, metodo, linha, mensagem);
}

using DocumentoComum::PoeSQL;

// Modelo da chave: posições 21 e 22; 0 quando não são dígitos.
int ModeloDaChave(const QString& chave)
{
    // Indexes count from zero, so mid(20, 2) reads positions 21 and 22. toInt alone is not enough:
    // it also accepts text such as "+5", hence the isDigit tests. The size test comes before
    // at(20) and at(21), so a short string yields 0 instead of an out-of-range read.
    bool ok = false;
    const int modelo = chave.mid(20, 2).toInt(&ok);
    return ok && chave.mid(20, 2).size() == 2 && chave.at(20).isDigit() && chave.at(21).isDigit() ? modelo : 0;
}

// Shared by adiciona and existeChave so both mean the same thing by "repeated". The key row
// carries only its municipality, so the join through MDFE_DESCARGA widens the check to the whole
// manifest: a key under one municipality also blocks the others.
const QStringList SqlRepetida = {QStringLiteral("SELECT COUNT(D.ID) T"), QStringLiteral("FROM MDFE_DESC_DOC D"),
                                 QStringLiteral("  INNER JOIN MDFE_DESCARGA G ON G.ID = D.ID_DESCARGA"),
                                 QStringLiteral("WHERE G.ID_MDFE = :ID_MDFE AND D.CHAVE = :CHAVE")};

// Origem dos candidatos pelo tipo de emitente. Os nomes vão no texto do SQL:
// só estas constantes.
struct TOrigem {
    const char* Tabela;
    // Placed between quotes in the SQL text and cast to VARCHAR(10), so a label must have no
    // apostrophe and at most 10 characters.
    const char* Rotulo;
    // Serves three places in the search: the NUMERO column, the numeric filter and the tie-break
    // of the ordering.
    const char* ColunaNumero;
    const char* ColunaValor;
    // Bound as the :MODELO parameter, unlike the other members, which become part of the SQL text.
    int Modelo;
};
// For manifests with issuer type 1; the search uses the NF-e source below for every other type.
constexpr TOrigem OrigemCTe{"CTE", "CT-e", "NCT", "VTPREST", 57};
constexpr TOrigem OrigemNFe{"NF", "NF-e", "NNF", "VNF", 55};

class TMDFDescDocModel final : public IMDFDescDocModel {
public:
    // Checks run from cheapest to dearest: id, key length, key validity and model need no
    // database, so a bad key is refused before a transaction opens. The rest depends on the
    // manifest's current rows and runs while its row is held.
    bool adiciona(int idDescarga, const QString& chave, int tpEmitNaTela) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idDescarga < 1) {
            AvisoDescarga(metodo, __LINE__, QStringLiteral("Informe o município de descarga do documento!"));
            return false;
        }
        const auto dox = NovoDoxTools();
        // From here on only the cleaned key is used, for the checks, the duplicate search and the
        // insert. Storing the raw text would let the same key in twice, once with a prefix or dots
        // and once without.
        const QString c = dox->ExtraiChave(chave);
        if (c.size() != 44) {
            AvisoDescarga(metodo, __LINE__,
                  QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem %1)!").arg(c.size()));
            return false;
        }
        if (!dox->ValidaChave(c, false)) {
            AvisoDescarga(metodo, __LINE__,
                  QStringLiteral("Chave de acesso inválida! Confira os 44 caracteres — o dígito verificador, o código "
                                 "da UF, o mês/ano de emissão ou o CNPJ/CPF do emitente não conferem."));
            return false;
        }
        // The model is derived from the key itself, so the MODELO column written below cannot
        // disagree with CHAVE.
        const int modelo = ModeloDaChave(c);
        if (modelo != 55 && modelo != 57) {
            // The model is padded to two digits: 65 shows as "65", and a model that could not be
            // read, returned as 0, shows as "00".
            AvisoDescarga(metodo, __LINE__,
                  QStringLiteral("O MDF-e só transporta NF-e (modelo 55) e CT-e (modelo 57). Esta chave é do modelo %1.")
                      .arg(modelo, 2, 10, QLatin1Char('0')));
            return false;
        }
        TQuorDB db;
        try {
            // The lambda runs in the transaction opened by the guard, after the manifest is known
            // to be editable, and must not confirm it. Returning true lets the guard finish; each
            // refusal below undoes the transaction itself and returns false.
            return GravaNoMDFePeloFilho(db, QStringLiteral("MDFE_DESCARGA"), idDescarga, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                // One read brings the manifest id, its stored issuer type and how many keys this
                // municipality already has. Doing it inside the guarded transaction keeps these
                // values tied to the manifest row being held.
                PoeSQL(q, {QStringLiteral("SELECT M.ID AS IDMDFE, M.TPEMIT,"),
                           QStringLiteral("       (SELECT COUNT(X.ID) FROM MDFE_DESC_DOC X WHERE X.ID_DESCARGA = F.ID) AS T"),
                           QStringLiteral("FROM MDFE_DESCARGA F"), QStringLiteral("  INNER JOIN MDFE M ON M.ID = F.ID_MDFE"),
                           QStringLiteral("WHERE F.ID = :ID_DESCARGA")});
                q.ParamByName(QStringLiteral("ID_DESCARGA")).SetInteger(idDescarga);
                q.Open();
                if (q.Eof()) {
                    // Undoing first ends the transaction, and with it the hold on the manifest
                    // row, before the notice is raised. The other refusals follow the same order.
                    transacao.Desfaz();
                    AvisoDescarga(metodo, __LINE__, QStringLiteral("O município de descarga não existe mais!"));
                    return false;
                }
                const int idMDFe = q.FieldByName(QStringLiteral("IDMDFE")).AsInteger();
                const int tpEmitGravado = q.FieldByName(QStringLiteral("TPEMIT")).AsInteger();
                const int total = q.FieldByName(QStringLiteral("T")).AsInteger();
                // The same query object runs every statement of this method, so each result is
                // read into locals and closed before the next SQL is set.
                q.Close();
                // O tipo escolhido na tela vale, e é gravado com a chave, desde
                // que nenhuma chave já lançada seja do modelo que ele recusa.
                const bool trocaTipo = tpEmitNaTela >= 1 && tpEmitNaTela <= 3 && tpEmitNaTela != tpEmitGravado;
                // The type that all the rules below use. With 1 stored and 2 on the screen it is
                // 2; with 0, 4 or the stored value on the screen, the stored type stays and
                // nothing is updated.
                const int tpEmit = trocaTipo ? tpEmitNaTela : tpEmitGravado;
                if (trocaTipo) {
                    PoeSQL(q, {QStringLiteral("SELECT COUNT(D.ID) FROM MDFE_DESC_DOC D"),
                               QStringLiteral("  INNER JOIN MDFE_DESCARGA F ON F.ID = D.ID_DESCARGA"),
                               QStringLiteral("WHERE F.ID_MDFE = :ID_MDFE AND D.MODELO = :MODELO")});
                    q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                    // Counts the model the new type refuses, over all municipalities of the
                    // manifest. Changing from 1 to 2 looks for model 57, so a single CT-e key
                    // already listed blocks the change; changing from 2 to 1 looks for 55.
                    q.ParamByName(QStringLiteral("MODELO")).SetInteger(tpEmit == 1 ? 55 : 57);
                    q.Open();
                    const int recusadas = q.Fields(0).AsInteger();
                    q.Close();
                    if (recusadas > 0) {
                        transacao.Desfaz();
                        AvisoDescarga(metodo, __LINE__,
                                      QStringLiteral("Este MDF-e já tem chave(s) de %1: o tipo de emitente escolhido não "
                                                     "as aceita. Exclua essas chaves ou volte o tipo do emitente.")
                                          .arg(tpEmit == 1 ? QStringLiteral("NF-e (modelo 55)")
                                                           : QStringLiteral("CT-e (modelo 57)")));
                        return false;
                    }
                }
                if (total >= LimiteChavesPorDescarga) {
                    transacao.Desfaz();
                    AvisoDescarga(metodo, __LINE__,
                          QStringLiteral("O MDF-e aceita no máximo 20000 documentos por município de descarga!"));
                    return false;
                }
                // Together with the next test this matches the key to the effective type: type 1
                // with a model 55 key stops here, type 2 or 3 with a model 57 key stops below. Any
                // other stored type passes both, leaving only the 55 or 57 check made earlier.
                if (tpEmit == 1 && modelo != 57) {
                    transacao.Desfaz();
                    AvisoDescarga(metodo, __LINE__,
                          QStringLiteral("Este MDF-e é de transportadora (tipo de emitente 1) e só aceita chaves de CT-e "
                                         "(modelo 57). Nota fiscal aqui é rejeição 638 da SEFAZ."));
                    return false;
                }
                if ((tpEmit == 2 || tpEmit == 3) && modelo != 55) {
                    transacao.Desfaz();
                    AvisoDescarga(metodo, __LINE__,
                          QStringLiteral("Este MDF-e não é de prestação de serviço de transporte (tipo de emitente 2 ou 3) "
                                         "e só aceita chaves de NF-e (modelo 55). CT-e aqui é rejeição 639/540 da SEFAZ."));
                    return false;
                }
                PoeSQL(q, SqlRepetida);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
                q.Open();
                const int repetidas = q.FieldByName(QStringLiteral("T")).AsInteger();
                q.Close();
                if (repetidas > 0) {
                    transacao.Desfaz();
                    AvisoDescarga(metodo, __LINE__, QStringLiteral("Esta chave já está lançada neste MDF-e!"));
                    return false;
                }
                // The type is written only after every refusal has been passed, and in the same
                // transaction as the key. A refused key therefore leaves the stored type as it
                // was, and a failed insert takes the type change back with it.
                if (trocaTipo) {
                    PoeSQL(q, {QStringLiteral("UPDATE MDFE SET TPEMIT = :TPEMIT WHERE ID = :ID_MDFE")});
                    q.ParamByName(QStringLiteral("TPEMIT")).SetInteger(tpEmit);
                    q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                    q.ExecSQL();
                }
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE)"),
                           QStringLiteral("VALUES (:ID_DESCARGA, :MODELO, :CHAVE)")});
                q.ParamByName(QStringLiteral("ID_DESCARGA")).SetInteger(idDescarga);
                q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
                q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            // Falha undoes and throws, so this path has no value to return.
            Falha(db, Classe, metodo, __LINE__, QStringLiteral("Erro ao adicionar o documento ao município de descarga!"),
                  e);
        }
    }

    bool remove(int id) override
    {
        if (id < 1) {
            AvisoDescarga(QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o documento a remover!"));
            return false;
        }
        // ApagaLinha supplies the delete as `grava`, and the lambda wraps it in the guard. The
        // guard climbs from the key row through ID_DESCARGA to the municipality and then to the
        // manifest, so a key of a manifest that has left editing is not deleted.
        return DocumentoComum::ApagaLinha(
            Classe, QStringLiteral("MDFE_DESC_DOC"), id,
            QStringLiteral("Erro ao remover o documento do município de descarga!"), [id](TQuorDB& db, const auto& grava) {
                return GravaNoMDFePelaNeta(db, QStringLiteral("MDFE_DESC_DOC"), QStringLiteral("MDFE_DESCARGA"),
                                           QStringLiteral("ID_DESCARGA"), id, grava);
            });
    }

    void get(QStandardItemModel& dados, int idDescarga) override
    {
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            // SEQ is numbered in the same ID order as the list, so it runs 1, 2, 3 without gaps
            // even when removed keys left holes in ID.
            PoeSQL(q, {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, MODELO, CHAVE,"),
                       QStringLiteral("       TRIM(CAST(CASE MODELO"), QStringLiteral("                   WHEN 55 THEN 'NF-e'"),
                       QStringLiteral("                   WHEN 57 THEN 'CT-e'"), QStringLiteral("                   ELSE '-'"),
                       QStringLiteral("                 END AS VARCHAR(10))) AS DOCUMENTO"),
                       QStringLiteral("FROM MDFE_DESC_DOC"), QStringLiteral("WHERE ID_DESCARGA = :IDDESCARGA"),
                       QStringLiteral("ORDER BY ID")});
            q.ParamByName(QStringLiteral("IDDESCARGA")).SetInteger(idDescarga);
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
        } catch (const std::exception& e) {
            Falha(db, Classe, QStringLiteral("get"), __LINE__,
                  QStringLiteral("Erro ao listar os documentos do município de descarga!"), e);
        }
    }

    bool existeChave(int idMDFe, const QString& chave) override
    {
        const QString c = NovoDoxTools()->ExtraiChave(chave);
        // False also covers input that is not a usable key or manifest id, so it does not prove
        // that the key is valid. Only the length is checked here, not the check digit.
        if (idMDFe < 1 || c.size() != 44) return false;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        PoeSQL(q, SqlRepetida);
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        q.Open();
        return q.FieldByName(QStringLiteral("T")).AsInteger() > 0;
    }

    int contaPorModelo(int idMDFe, int modelo) override
    {
        // No manifest row is looked up: an id without keys, or without a manifest, simply counts
        // 0.
        if (idMDFe < 1) return 0;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        PoeSQL(q, {QStringLiteral("SELECT COUNT(D.ID) T"), QStringLiteral("FROM MDFE_DESC_DOC D"),
                   QStringLiteral("  INNER JOIN MDFE_DESCARGA G ON G.ID = D.ID_DESCARGA"),
                   QStringLiteral("WHERE G.ID_MDFE = :ID_MDFE AND D.MODELO = :MODELO")});
        q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.Open();
        return q.FieldByName(QStringLiteral("T")).AsInteger();
    }

    void busca(QStandardItemModel& dados, int idMDFe, const QDate& de, const QDate& ate, const QString& filtro) override
    {
        // Cleared before any test so that every early return leaves an empty set, not the rows of
        // the previous search.
        dados.clear();
        if (idMDFe < 1) return;
        const QString busca = filtro.trimmed();
        const bool numerico = TemSoDigitos(busca);
        // A key has 44 characters, so a longer run of digits cannot be the start of one.
        if (numerico && busca.size() > 44) return;
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            PoeSQL(q, {QStringLiteral("SELECT TPEMIT FROM MDFE WHERE ID = :ID_MDFE")});
            q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
            q.Open();
            if (q.Eof()) return;
            // Decides the source by the type stored in MDFE: 1 reads CTE, anything else reads NF.
            const int tpEmit = q.Fields(0).AsInteger();
            q.Close();
            const TOrigem& o = tpEmit == 1 ? OrigemCTe : OrigemNFe;
            const QString numero = QString::fromLatin1(o.ColunaNumero);
            // Column aliases are the same for both sources, so the result has one layout. For type
            // 1 the text becomes SELECT FIRST 300 from CTE, with F.NCT as NUMERO and F.VTPREST as
            // VALOR. BETWEEN includes both dates, and NOT EXISTS drops keys already under any
            // municipality of this manifest.
            QStringList sql = {
                QStringLiteral("SELECT FIRST %1 F.MODELO,").arg(LimiteCandidatos),
                QStringLiteral("       CAST('%1' AS VARCHAR(10)) AS DOCUMENTO,").arg(QLatin1String(o.Rotulo)),
                QStringLiteral("       CAST(F.SERIE AS VARCHAR(5)) AS SERIE,"),
                QStringLiteral("       F.%1 AS NUMERO, F.DATA_EMISSAO,").arg(numero),
                QStringLiteral("       F.DEST_XNOME AS DESTINATARIO, F.DEST_XMUN AS MUNICIPIO, F.DEST_UF AS UF,"),
                QStringLiteral("       F.%1 AS VALOR, F.CHAVE").arg(QLatin1String(o.ColunaValor)),
                QStringLiteral("FROM %1 F").arg(QLatin1String(o.Tabela)),
                QStringLiteral("WHERE F.MODELO = :MODELO AND F.SITUACAO = 2"),
                QStringLiteral("  AND F.CHAVE IS NOT NULL AND F.CHAVE <> ''"),
                QStringLiteral("  AND F.DATA_EMISSAO BETWEEN :DE AND :ATE"),
                QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM MDFE_DESC_DOC D"),
                QStringLiteral("                    INNER JOIN MDFE_DESCARGA G ON G.ID = D.ID_DESCARGA"),
                QStringLiteral("                  WHERE G.ID_MDFE = :ID_MDFE AND D.CHAVE = F.CHAVE)"),
            };
            if (!busca.isEmpty()) {
                // Digits are tried both ways: "35" finds keys starting with 35 and also document
                // number 35. Typed text stays out of the SQL and goes in as parameters.
                if (numerico)
                    sql << QStringLiteral("  AND (F.CHAVE STARTING WITH :BUSCA_CHAVE OR F.%1 = :BUSCA_NUM)").arg(numero);
                else
                    sql << QStringLiteral("  AND F.DEST_XNOME CONTAINING :BUSCA_NOME");
            }
            sql << QStringLiteral("ORDER BY F.DATA_EMISSAO DESC, F.%1 DESC").arg(numero);
            PoeSQL(q, sql);
            q.ParamByName(QStringLiteral("MODELO")).SetInteger(o.Modelo);
            q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
            q.ParamByName(QStringLiteral("DE")).SetDate(de);
            q.ParamByName(QStringLiteral("ATE")).SetDate(ate);
            // These branches must mirror the ones that built the filter above, because each BUSCA
            // parameter exists only when its clause was added.
            if (!busca.isEmpty()) {
                if (numerico) {
                    bool ok = false;
                    const int n = busca.toInt(&ok);
                    q.ParamByName(QStringLiteral("BUSCA_CHAVE")).SetString(busca);
                    // A run of digits too large for an int, such as a full 44-digit key, makes
                    // toInt fail. The number is then bound as 0 and the key prefix does the
                    // matching.
                    q.ParamByName(QStringLiteral("BUSCA_NUM")).SetInteger(ok ? n : 0);
                } else {
                    q.ParamByName(QStringLiteral("BUSCA_NOME")).SetString(busca);
                }
            }
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
        } catch (const std::exception& e) {
            // The copy may have stopped midway, so partial rows are dropped before the error goes
            // up.
            dados.clear();
            Falha(db, Classe, QStringLiteral("busca"), __LINE__, QStringLiteral("Erro ao buscar os documentos disponíveis!"),
                  e);
        }
    }
};

} // namespace

// The class is local to this unit, so callers depend only on the interface and obtain it here.
std::shared_ptr<IMDFDescDocModel> NovoMDFDescDocModel()
{
    return std::make_shared<TMDFDescDocModel>();
}
