/*
 * Records, lists and removes the earlier transport documents attached to a CT-e, either on paper
 * or as an electronic key. Both ways of adding check the CT-e id, then the issuer, then their own
 * fields, and stop at the first broken rule before a database object is created. The insert then
 * runs inside GravaNoCTeEmEdicao, which guards the editing state of the CT-e. Removal knows only
 * the row id, so it goes through the variant that starts from the child row. The two free
 * functions at the end hold the issuer rules, and the stored state registration is cleaned by the
 * same function that validates it.
 */
#include "issuing/cte/model.cte_doc_ant.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/cte/model.cte.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>
#include <QStringList>

using NFComum::Falha;

namespace {

// Notices and errors raised by the methods carry this class name, while ValidaEmitenteDocAnt,
// which belongs to no class, reports under the unit name below.
const QString Classe = QStringLiteral("TCTDocAntModel");
const QString Unidade = QStringLiteral("model.cte_doc_ant");
const QString FraseAdiciona = QStringLiteral("Erro ao adicionar o documento anterior ao CT-e!");

// The line number is a parameter because __LINE__ has to be expanded at the caller; used in here,
// it would report this wrapper for every notice.
void AvisoDocAnterior(const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(Classe, metodo, linha, mensagem);
}

using DocumentoComum::PoeSQL;

// Emitente normalizado como vai para o banco.
void PoeEmitente(TQuorQuery& q, const QString& cnpjCpf, const QString& ie, const QString& uf, const QString& nome)
{
    // Both INSERT statements use these four parameter names, so the SQL must already be set when
    // this runs. Cleaning the values here keeps the paper and the electronic rows in the same
    // format: a UF typed as " sp " is stored as "SP".
    q.ParamByName(QStringLiteral("EMIT_CNPJCPF")).SetString(Tools->LimpaDoc(cnpjCpf));
    q.ParamByName(QStringLiteral("EMIT_IE")).SetString(LimpaIEDocAnt(ie));
    q.ParamByName(QStringLiteral("EMIT_UF")).SetString(uf.trimmed().toUpper());
    q.ParamByName(QStringLiteral("EMIT_XNOME")).SetString(Tools->LimpaTexto(nome, true, 60));
}

// The two kinds of row share the issuer columns and differ in the rest: paper fills TPDOC, SERIE,
// SUBSER, NDOC and DEMI, electronic fills CHCTE. TIPO tells which group to read, and the DOCUMENTO
// column in get depends on it.
class TCTDocAntModel final : public ICTDocAntModel {
public:
    bool adicionaPapel(int idCTe, const QString& cnpjCpf, const QString& ie, const QString& uf, const QString& nome,
                       int tipoDoc, const QString& serie, const QString& subserie, const QString& numero,
                       const QDate& emissao) override
    {
        const QString metodo = QStringLiteral("adicionaPapel");
        if (idCTe <= 0) {
            AvisoDocAnterior(metodo, __LINE__, QStringLiteral("Informe o CT-e do documento anterior!"));
            return false;
        }
        // The user has already been told by the function itself which rule failed, so a second
        // notice here would be a duplicate.
        if (!ValidaEmitenteDocAnt(cnpjCpf, ie, uf, nome)) return false;
        // Trimmed copies serve both the length rules and the INSERT, so what is measured is what
        // is stored. A series typed as " 1 " counts as one character.
        const QString s = serie.trimmed();
        const QString ss = subserie.trimmed();
        const QString n = numero.trimmed();
        // Each condition is evaluated when the table is built, but only the first true one is
        // reported, so the order of the rows decides the message. Type 14 with a blank series
        // warns about the type alone. The blank test precedes the length test for the series and
        // the number, while the subseries has only a maximum because it is optional.
        const struct {
            bool quebrada;
            const char* aviso;
        } regras[] = {
            {tipoDoc < 7 || tipoDoc > 13, "Tipo do documento anterior inválido! O leiaute aceita apenas de 07 a 13."},
            {s.isEmpty(), "Informe a série do documento anterior!"},
            {s.size() > 3, "A série do documento anterior tem no máximo 3 caracteres!"},
            {ss.size() > 2, "A subsérie do documento anterior tem no máximo 2 caracteres!"},
            {n.isEmpty(), "Informe o número do documento anterior!"},
            {n.size() > 30, "O número do documento anterior tem no máximo 30 caracteres!"},
            {!emissao.isValid(), "Informe a data de emissão do documento anterior!"},
        };
        for (const auto& r : regras) {
            if (r.quebrada) {
                // The texts are plain char literals with accents, hence the explicit UTF-8
                // conversion.
                AvisoDocAnterior(metodo, __LINE__, QString::fromUtf8(r.aviso));
                return false;
            }
        }
        TQuorDB db;
        try {
            // The INSERT has to use the query of this same db object, because that is the one the
            // guard receives and works on. The result of the lambda is passed back as the result
            // of the method.
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_DOC_ANT"),
                           QStringLiteral("  (ID_CTE, EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, TPDOC, SERIE, SUBSER, "
                                          "NDOC, DEMI)"),
                           QStringLiteral("VALUES"),
                           QStringLiteral("  (:ID_CTE, :EMIT_CNPJCPF, :EMIT_IE, :EMIT_UF, :EMIT_XNOME, :TIPO, :TPDOC, :SERIE, "
                                          ":SUBSER, :NDOC, :DEMI)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                PoeEmitente(q, cnpjCpf, ie, uf, nome);
                q.ParamByName(QStringLiteral("TIPO")).SetInteger(tdaPapel);
                q.ParamByName(QStringLiteral("TPDOC")).SetInteger(tipoDoc);
                q.ParamByName(QStringLiteral("SERIE")).SetString(s);
                // A blank subseries must be stored as NULL and not as empty text: get joins '/'
                // with SUBSER, and only a NULL makes the slash disappear. Subseries 2 gives "série
                // 1/2", NULL gives "série 1".
                if (ss.isEmpty()) q.ParamByName(QStringLiteral("SUBSER")).Clear();
                else q.ParamByName(QStringLiteral("SUBSER")).SetString(ss);
                q.ParamByName(QStringLiteral("NDOC")).SetString(n);
                q.ParamByName(QStringLiteral("DEMI")).SetDate(emissao);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            // No return is needed after this call, since Falha ends by throwing.
            Falha(db, Classe, metodo, __LINE__, FraseAdiciona, e);
        }
    }

    bool adicionaEletronico(int idCTe, const QString& cnpjCpf, const QString& ie, const QString& uf,
                            const QString& nome, const QString& chave) override
    {
        const QString metodo = QStringLiteral("adicionaEletronico");
        if (idCTe <= 0) {
            AvisoDocAnterior(metodo, __LINE__, QStringLiteral("Informe o CT-e do documento anterior!"));
            return false;
        }
        if (!ValidaEmitenteDocAnt(cnpjCpf, ie, uf, nome)) return false;
        const auto dox = NovoDoxTools();
        // From here on the extracted key is used, for the checks and for the INSERT, and not the
        // text as it was typed.
        const QString c = dox->ExtraiChave(chave);
        // Length is tested before the content so that the user learns how many characters were
        // found; ValidaChave then only sees keys of 44 characters.
        if (c.size() != 44) {
            AvisoDocAnterior(metodo, __LINE__,
                  QStringLiteral("A chave do CT-e anterior tem que ter 44 caracteres (a informada tem %1)!").arg(c.size()));
            return false;
        }
        if (!dox->ValidaChave(c, false)) {
            AvisoDocAnterior(metodo, __LINE__,
                  QStringLiteral("Chave do CT-e anterior inválida! Confira os 44 caracteres — o dígito verificador, o "
                                 "código da UF, o mês/ano de emissão ou o CNPJ/CPF do emitente não conferem."));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                // The key goes to CHCTE, the column that get shows as DOCUMENTO for this kind of
                // row. The list also returns CHAVE, which neither INSERT here fills.
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_DOC_ANT"),
                           QStringLiteral("  (ID_CTE, EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME, TIPO, CHCTE)"),
                           QStringLiteral("VALUES"),
                           QStringLiteral("  (:ID_CTE, :EMIT_CNPJCPF, :EMIT_IE, :EMIT_UF, :EMIT_XNOME, :TIPO, :CHCTE)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                PoeEmitente(q, cnpjCpf, ie, uf, nome);
                q.ParamByName(QStringLiteral("TIPO")).SetInteger(tdaEletronico);
                q.ParamByName(QStringLiteral("CHCTE")).SetString(c);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, Classe, metodo, __LINE__, FraseAdiciona, e);
        }
    }

    bool remove(int id) override
    {
        if (id <= 0) {
            AvisoDocAnterior(QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o documento anterior a remover!"));
            return false;
        }
        // ApagaLinha receives the function that wraps the deletion. The lambda passes the deletion
        // on to GravaNoCTePeloFilho, which starts from the child row because the CT-e id is not
        // known at this point. The table name is given twice and must be the same in both places.
        return DocumentoComum::ApagaLinha(Classe, QStringLiteral("CTE_DOC_ANT"), id,
                                          QStringLiteral("Erro ao remover o documento anterior do CT-e!"),
                                          [id](TQuorDB& db, const auto& grava) {
                                              return GravaNoCTePeloFilho(db, QStringLiteral("CTE_DOC_ANT"), id, grava);
                                          });
    }

    void get(QStandardItemModel& dados, int idCTe) override
    {
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            // SEQ is numbered by ID, the same order as the result, so it runs 1, 2, 3 on screen
            // and closes up after a removal; removing must use ID. In DOCUMENTO each nullable part
            // has its own COALESCE, because in SQL joining text with NULL gives NULL and one empty
            // column would blank the whole description. A paper row with TPDOC 13, series 1, no
            // subseries and number 55 reads "BL série 1 nº 55", and an unlisted TPDOC shows "?".
            PoeSQL(q, {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID,"),
                       QStringLiteral("       EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME,"),
                       QStringLiteral("       TIPO, TPDOC, SERIE, SUBSER, NDOC, DEMI, CHAVE, CHCTE,"),
                       QStringLiteral("       TRIM(CAST(CASE TIPO"),
                       QStringLiteral("              WHEN 1 THEN 'Papel'"),
                       QStringLiteral("              WHEN 2 THEN 'Eletrônico'"),
                       QStringLiteral("              ELSE '-'"),
                       QStringLiteral("            END AS VARCHAR(15))) AS TIPO_DESCR,"),
                       QStringLiteral("       TRIM(CAST(CASE"),
                       QStringLiteral("              WHEN TIPO = 2 THEN COALESCE(CHCTE, '')"),
                       QStringLiteral("              WHEN TIPO = 1 THEN"),
                       QStringLiteral("                COALESCE(TRIM(CASE TPDOC"),
                       QStringLiteral("                           WHEN  7 THEN 'ATRE'"),
                       QStringLiteral("                           WHEN  8 THEN 'DTA'"),
                       QStringLiteral("                           WHEN  9 THEN 'Aéreo Int.'"),
                       QStringLiteral("                           WHEN 10 THEN 'Carta de Porte Int.'"),
                       QStringLiteral("                           WHEN 11 THEN 'Avulso'"),
                       QStringLiteral("                           WHEN 12 THEN 'TIF'"),
                       QStringLiteral("                           WHEN 13 THEN 'BL'"),
                       QStringLiteral("                         END), '?') ||"),
                       QStringLiteral("                ' série ' || COALESCE(SERIE, '') ||"),
                       QStringLiteral("                COALESCE('/' || SUBSER, '') ||"),
                       QStringLiteral("                ' nº ' || COALESCE(NDOC, '')"),
                       QStringLiteral("              ELSE ''"),
                       QStringLiteral("            END AS VARCHAR(80))) AS DOCUMENTO"),
                       QStringLiteral("FROM CTE_DOC_ANT"),
                       QStringLiteral("WHERE ID_CTE = :IDCTE"),
                       QStringLiteral("ORDER BY ID")});
            q.ParamByName(QStringLiteral("IDCTE")).SetInteger(idCTe);
            q.Open();
            // The rows are copied to the caller's model now because the query belongs to a local
            // object that ends with this method.
            ListaCadastro::CopiaParaDados(q, dados);
        } catch (const std::exception& e) {
            Falha(db, Classe, QStringLiteral("get"), __LINE__,
                  QStringLiteral("Erro ao listar os documentos anteriores do CT-e!"), e);
        }
    }
};

} // namespace

std::shared_ptr<ICTDocAntModel> NovoCTDocAntModel()
{
    return std::make_shared<TCTDocAntModel>();
}

// Only the exact word counts as exempt. " isento " gives "ISENTO", but "isento de IE" falls to the
// digits, has none, comes back empty and is then refused by ValidaEmitenteDocAnt.
QString LimpaIEDocAnt(const QString& ie)
{
    if (ie.trimmed().toUpper() == QLatin1String("ISENTO")) return QStringLiteral("ISENTO");
    return Tools->SoNumeros(ie, true);
}

bool ValidaEmitenteDocAnt(const QString& cnpjCpf, const QString& ie, const QString& uf, const QString& nome)
{
    const QString rotina = QStringLiteral("ValidaEmitenteDocAnt");
    // Measured after LimpaDoc, the same cleaning PoeEmitente applies before storing, so the length
    // tested is the length saved.
    const qsizetype tamanho = Tools->LimpaDoc(cnpjCpf).size();
    // As in adicionaPapel, the first true row gives the only notice. The order runs from the
    // document number to the name, so an issuer left wholly blank is asked for the CNPJ or CPF
    // first.
    const struct {
        bool quebrada;
        const char* aviso;
    } regras[] = {
        {tamanho != 11 && tamanho != 14, "Informe o CNPJ ou o CPF do emitente do documento anterior!"},
        {LimpaIEDocAnt(ie).isEmpty(), "Informe a Inscrição Estadual do emitente do documento anterior (ou ISENTO)!"},
        {uf.trimmed().size() != 2, "Informe a UF do emitente do documento anterior!"},
        {nome.trimmed().isEmpty(), "Informe o nome do emitente do documento anterior!"},
    };
    for (const auto& r : regras) {
        if (r.quebrada) {
            NFComum::AvisoNF(Unidade, rotina, __LINE__, QString::fromUtf8(r.aviso));
            return false;
        }
    }
    return true;
}
