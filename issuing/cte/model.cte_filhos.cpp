/*
 * Maintains three kinds of child rows of a CT-e: value components, cargo quantities and documents.
 * Each model checks its input, shows a notice and returns false at the first broken rule, and only
 * then creates a database object and inserts through GravaNoCTeEmEdicao, which guards the editing
 * state. Removing and listing follow one path for all three, in the helpers at the top, and the
 * models supply only the table, the SQL and the messages. The models keep no data between calls,
 * so each call stands alone.
 */
#include "issuing/cte/model.cte_filhos.h"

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

// The class name is a parameter because three models share this helper, and the line comes from
// the caller so that the notice points to the rule that failed.
void Aviso(const QString& classe, const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(classe, metodo, linha, mensagem);
}

using DocumentoComum::PoeSQL;

// Keeps an optional field that was left blank as NULL instead of empty text. The value is not
// trimmed here: a text of spaces would be stored as it is, so callers pass it already trimmed.
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// An optional date is left out by passing an invalid QDate, which is what a default-constructed
// one is.
void DataOuNula(TQuorQuery& q, const QString& nome, const QDate& valor)
{
    if (valor.isValid()) q.ParamByName(nome).SetDate(valor);
    else q.ParamByName(nome).Clear();
}

// Remoção comum: id, trava de edição pela linha, DELETE e confirmação. O nome
// da tabela é sempre uma das constantes desta unidade.
bool RemoveLinha(const QString& classe, const QString& tabela, int id, const QString& msgId, const QString& frase)
{
    // Stops before any database work when nothing is selected. The message comes from the caller
    // because each model names its own item.
    if (id <= 0) {
        Aviso(classe, QStringLiteral("remove"), __LINE__, msgId);
        return false;
    }
    // The deletion itself arrives as grava and is run by GravaNoCTePeloFilho, which reaches the
    // CT-e from the child row. Both calls need the same table and id; otherwise the editing check
    // would look at one row and the deletion at another.
    return DocumentoComum::ApagaLinha(classe, tabela, id, frase, [&](TQuorDB& db, const auto& grava) {
        return GravaNoCTePeloFilho(db, tabela, id, grava);
    });
}

// Lista comum: SELECT com o parâmetro IDCTE, copiado para o conjunto de dados.
void Lista(const QString& classe, const QStringList& linhas, int idCTe, QStandardItemModel& dados,
           const QString& frase)
{
    // The SQL given by the caller must contain :IDCTE, without the underscore that the INSERT
    // statements use in :ID_CTE.
    DocumentoComum::ListaLinhas(classe, linhas, QStringLiteral("IDCTE"), idCTe, dados, frase);
}

// PIN SUFRAMA: de 2 a 9 dígitos, o primeiro diferente de zero.
bool PinValido(const QString& pin)
{
    // The length test has to come first, as it guarantees that there is a first character to look
    // at. "12" passes, while "1" is too short and "012" starts with zero.
    if (pin.size() < 2 || pin.size() > 9 || pin.at(0) == QLatin1Char('0')) return false;
    // Compares with the plain characters 0 to 9 because QChar::isDigit would also accept decimal
    // digits of other scripts.
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Componentes do valor da prestação

const QString ClasseComp = QStringLiteral("TCTCompModel");

// Stores each component as a name and a value in CTE_COMP. There is no update: a wrong component
// is removed and added again.
class TCTCompModel final : public ICTCompModel {
public:
    bool adiciona(int idCTe, const QString& nome, Currency valor) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idCTe <= 0) {
            Aviso(ClasseComp, metodo, __LINE__, QStringLiteral("Informe o CT-e do componente!"));
            return false;
        }
        // Trimming comes before the blank and the length tests, so outer spaces neither pass for a
        // name nor use up the 15 characters.
        const QString n = nome.trimmed();
        if (n.isEmpty()) {
            Aviso(ClasseComp, metodo, __LINE__, QStringLiteral("Informe o nome do componente!"));
            return false;
        }
        if (n.size() > 15) {
            Aviso(ClasseComp, metodo, __LINE__, QStringLiteral("O nome do componente tem no máximo 15 caracteres!"));
            return false;
        }
        // A default Currency is zero, so this refuses zero and negative values alike.
        if (valor <= Currency()) {
            Aviso(ClasseComp, metodo, __LINE__, QStringLiteral("Informe um valor de componente maior que zero!"));
            return false;
        }
        TQuorDB db;
        try {
            // The lambda works on the query of the db object given to the guard, which keeps the
            // check of the CT-e and the INSERT on the same connection object. Its true becomes the
            // result of adiciona.
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_COMP (ID_CTE, XNOME, VCOMP)"),
                           QStringLiteral("VALUES (:ID_CTE, :XNOME, :VCOMP)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                q.ParamByName(QStringLiteral("XNOME")).SetString(Tools->LimpaTexto(n, true, 15));
                // Rounded to cents at the moment of saving: 10,456 is stored as 10,46.
                q.ParamByName(QStringLiteral("VCOMP")).SetCurrency(valor.ArredondaCasas(2));
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            // Falha throws, so control never reaches the end of this bool method without a value.
            Falha(db, ClasseComp, metodo, __LINE__, QStringLiteral("Erro ao adicionar o componente ao CT-e!"), e);
        }
    }

    bool remove(int id) override
    {
        return RemoveLinha(ClasseComp, QStringLiteral("CTE_COMP"), id, QStringLiteral("Informe o componente a remover!"),
                           QStringLiteral("Erro ao remover o componente do CT-e!"));
    }

    void get(QStandardItemModel& dados, int idCTe) override
    {
        // SEQ follows the ID order of the list and is only a position for display. After the
        // second of three rows is removed, the third shows SEQ 2 but keeps its ID, which is the
        // value remove expects.
        Lista(ClasseComp,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, XNOME, VCOMP"),
               QStringLiteral("FROM CTE_COMP"), QStringLiteral("WHERE ID_CTE = :IDCTE"), QStringLiteral("ORDER BY ID")},
              idCTe, dados, QStringLiteral("Erro ao listar os componentes do CT-e!"));
    }
};

// ---------------------------------------------------------------------------
// Quantidades de carga

const QString ClasseCarga = QStringLiteral("TCTCargaModel");

// Same course as the components, with a unit code and a measure type beside the amount. The unit
// is stored as a number and becomes text only in the SELECT of get.
class TCTCargaModel final : public ICTCargaModel {
public:
    bool adiciona(int idCTe, int unidade, const QString& tipoMedida, Currency quantidade) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idCTe <= 0) {
            Aviso(ClasseCarga, metodo, __LINE__, QStringLiteral("Informe o CT-e da quantidade de carga!"));
            return false;
        }
        // Zero is a real unit here (M3 in the list below), so only negative values mean that none
        // was chosen. Changing this to <= 0 would block cubic metres.
        if (unidade < 0) {
            Aviso(ClasseCarga, metodo, __LINE__, QStringLiteral("Informe a unidade de medida da carga!"));
            return false;
        }
        if (tipoMedida.trimmed().isEmpty()) {
            Aviso(ClasseCarga, metodo, __LINE__, QStringLiteral("Informe o tipo de medida da carga!"));
            return false;
        }
        if (quantidade <= Currency()) {
            Aviso(ClasseCarga, metodo, __LINE__, QStringLiteral("Informe uma quantidade de carga maior que zero!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA)"),
                           QStringLiteral("VALUES (:ID_CTE, :CUNID, :TPMED, :QCARGA)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                q.ParamByName(QStringLiteral("CUNID")).SetInteger(unidade);
                q.ParamByName(QStringLiteral("TPMED")).SetString(Tools->LimpaTexto(tipoMedida, true, 20));
                // Unlike the component value, the quantity is not rounded to two places before it
                // is stored.
                q.ParamByName(QStringLiteral("QCARGA")).SetCurrency(quantidade);
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseCarga, metodo, __LINE__, QStringLiteral("Erro ao adicionar a quantidade de carga ao CT-e!"),
                  e);
        }
    }

    bool remove(int id) override
    {
        return RemoveLinha(ClasseCarga, QStringLiteral("CTE_CARGA"), id,
                           QStringLiteral("Informe a quantidade de carga a remover!"),
                           QStringLiteral("Erro ao remover a quantidade de carga do CT-e!"));
    }

    void get(QStandardItemModel& dados, int idCTe) override
    {
        // The CASE translates the codes 0 to 5, so code 1 appears as "KG" and any other code as
        // "-". A new unit needs a line here to be shown by name.
        Lista(ClasseCarga,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, CUNID, TPMED, QCARGA,"),
               QStringLiteral("       TRIM(CASE CUNID"), QStringLiteral("              WHEN 0 THEN 'M3'"),
               QStringLiteral("              WHEN 1 THEN 'KG'"), QStringLiteral("              WHEN 2 THEN 'TON'"),
               QStringLiteral("              WHEN 3 THEN 'UNIDADE'"), QStringLiteral("              WHEN 4 THEN 'LITROS'"),
               QStringLiteral("              WHEN 5 THEN 'MMBTU'"), QStringLiteral("              ELSE '-'"),
               QStringLiteral("            END) AS UNIDADE"), QStringLiteral("FROM CTE_CARGA"),
               QStringLiteral("WHERE ID_CTE = :IDCTE"), QStringLiteral("ORDER BY ID")},
              idCTe, dados, QStringLiteral("Erro ao listar as quantidades de carga do CT-e!"));
    }
};

// ---------------------------------------------------------------------------
// Documentos transportados (NF-e) e referenciados pelo CT-e OS

const QString ClasseDoc = QStringLiteral("TCTDocModel");
// Shared by the three ways of adding a document, so the error text is the same; the method name
// passed to Falha tells them apart.
const QString FraseAdicionaDoc = QStringLiteral("Erro ao adicionar o documento transportado ao CT-e!");

// One table holds three forms of row. An NF-e has type tdNFe and its key in CHAVE; a BP-e and a
// document described by number both have type tdReferenciaOS, and are told apart by whether CHBPE
// or NDOC is filled. Code that reads the rows cannot rely on TIPO alone.
class TCTDocModel final : public ICTDocModel {
public:
    bool adicionaNFe(int idCTe, const QString& chave, const QString& pin, const QDate& previsao) override
    {
        const QString metodo = QStringLiteral("adicionaNFe");
        if (idCTe <= 0) {
            Aviso(ClasseDoc, metodo, __LINE__, QStringLiteral("Informe o CT-e do documento transportado!"));
            return false;
        }
        const auto dox = NovoDoxTools();
        // Whatever was typed is reduced to the key once, and both checks and the INSERT use that
        // result. The length is tested first so that its notice can say how many characters were
        // found.
        const QString c = dox->ExtraiChave(chave);
        if (c.size() != 44) {
            Aviso(ClasseDoc, metodo, __LINE__,
                  QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem %1)!").arg(c.size()));
            return false;
        }
        if (!dox->ValidaChave(c, false)) {
            Aviso(ClasseDoc, metodo, __LINE__,
                  QStringLiteral("Chave de acesso inválida! Confira os 44 caracteres — o dígito verificador, o código "
                                 "da UF, o mês/ano de emissão ou o CNPJ/CPF do emitente não conferem."));
            return false;
        }
        const QString p = pin.trimmed();
        // The PIN is optional: blank skips the check and is stored as NULL, but once something is
        // typed it has to satisfy PinValido in full.
        if (!p.isEmpty() && !PinValido(p)) {
            Aviso(ClasseDoc, metodo, __LINE__,
                  QStringLiteral("PIN SUFRAMA inválido! São de 2 a 9 dígitos, sem zero à esquerda."));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE, PIN, DPREV)"),
                           QStringLiteral("VALUES (:ID_CTE, :TIPO, :CHAVE, :PIN, :DPREV)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                q.ParamByName(QStringLiteral("TIPO")).SetInteger(tdNFe);
                q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
                TextoOuNulo(q, QStringLiteral("PIN"), p);
                // The expected date is optional as well and is not checked above; an invalid one
                // simply becomes NULL.
                DataOuNula(q, QStringLiteral("DPREV"), previsao);
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDoc, metodo, __LINE__, FraseAdicionaDoc, e);
        }
    }

    // Differs from adicionaNFe in the destination: the key goes to CHBPE, the type is
    // tdReferenciaOS, and there is no PIN or expected date.
    bool adicionaBPe(int idCTe, const QString& chave) override
    {
        const QString metodo = QStringLiteral("adicionaBPe");
        if (idCTe <= 0) {
            Aviso(ClasseDoc, metodo, __LINE__, QStringLiteral("Informe o CT-e do documento transportado!"));
            return false;
        }
        const QString c = NovoDoxTools()->ExtraiChave(chave);
        if (c.size() != 44) {
            Aviso(ClasseDoc, metodo, __LINE__,
                  QStringLiteral("A chave do BP-e tem que ter 44 caracteres (a informada tem %1)!").arg(c.size()));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHBPE)"),
                           QStringLiteral("VALUES (:ID_CTE, :TIPO, :CHBPE)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                q.ParamByName(QStringLiteral("TIPO")).SetInteger(tdReferenciaOS);
                q.ParamByName(QStringLiteral("CHBPE")).SetString(c);
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDoc, metodo, __LINE__, FraseAdicionaDoc, e);
        }
    }

    bool adicionaDocumento(int idCTe, const QString& numero, const QString& serie, const QString& subserie,
                           const QDate& emissao, Currency valor) override
    {
        const QString metodo = QStringLiteral("adicionaDocumento");
        const QString n = numero.trimmed();
        const QString s = serie.trimmed();
        const QString ss = subserie.trimmed();
        // The CT-e id is the first row of the table here, instead of a separate test as in the
        // other two methods. Series and subseries have only a maximum, since both may be blank;
        // the number must be present and the date valid. A blank number with an invalid date warns
        // about the number only.
        const struct {
            bool quebrada;
            const char* aviso;
        } regras[] = {
            {idCTe <= 0, "Informe o CT-e do documento transportado!"},
            {n.isEmpty(), "Informe o número do documento!"},
            {n.size() > 20, "O número do documento tem no máximo 20 caracteres!"},
            {s.size() > 5, "A série do documento tem no máximo 5 caracteres!"},
            {ss.size() > 5, "A subsérie do documento tem no máximo 5 caracteres!"},
            {!emissao.isValid(), "Informe a data de emissão do documento!"},
        };
        for (const auto& r : regras) {
            if (r.quebrada) {
                Aviso(ClasseDoc, metodo, __LINE__, QString::fromUtf8(r.aviso));
                return false;
            }
        }
        TQuorDB db;
        try {
            return GravaNoCTeEmEdicao(db, idCTe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, NDOC, SERIE, SUBSERIE, DEMI, VDOC)"),
                           QStringLiteral("VALUES (:ID_CTE, :TIPO, :NDOC, :SERIE, :SUBSERIE, :DEMI, :VDOC)")});
                q.ParamByName(QStringLiteral("ID_CTE")).SetInteger(idCTe);
                q.ParamByName(QStringLiteral("TIPO")).SetInteger(tdReferenciaOS);
                q.ParamByName(QStringLiteral("NDOC")).SetString(n);
                // Blank series and subseries become NULL. Both were trimmed above, which
                // TextoOuNulo relies on.
                TextoOuNulo(q, QStringLiteral("SERIE"), s);
                TextoOuNulo(q, QStringLiteral("SUBSERIE"), ss);
                q.ParamByName(QStringLiteral("DEMI")).SetDate(emissao);
                // The value is optional and no rule rejects it: zero or a negative amount is
                // stored as NULL, meaning not informed, while 25,50 is stored as it is.
                if (valor > Currency()) q.ParamByName(QStringLiteral("VDOC")).SetCurrency(valor.ArredondaCasas(2));
                else q.ParamByName(QStringLiteral("VDOC")).Clear();
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDoc, metodo, __LINE__, FraseAdicionaDoc, e);
        }
    }

    bool remove(int id) override
    {
        return RemoveLinha(ClasseDoc, QStringLiteral("CTE_DOC"), id,
                           QStringLiteral("Informe o documento transportado a remover!"),
                           QStringLiteral("Erro ao remover o documento transportado do CT-e!"));
    }

    void get(QStandardItemModel& dados, int idCTe) override
    {
        // One SELECT serves the three forms of row, so each line comes with the columns of the
        // other forms empty. TIPO is returned as a bare number, without a description column.
        Lista(ClasseDoc,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, TIPO,"),
               QStringLiteral("       CHAVE, PIN, NDOC, SERIE, SUBSERIE, DEMI, VDOC, CHBPE, DPREV"),
               QStringLiteral("FROM CTE_DOC"), QStringLiteral("WHERE ID_CTE = :IDCTE"), QStringLiteral("ORDER BY ID")},
              idCTe, dados, QStringLiteral("Erro ao listar os documentos transportados do CT-e!"));
    }
};

} // namespace

// The class sits in the unnamed namespace, so other units can obtain the model only through this
// function and see only its interface.
std::shared_ptr<ICTCompModel> NovoCTCompModel()
{
    return std::make_shared<TCTCompModel>();
}

std::shared_ptr<ICTCargaModel> NovoCTCargaModel()
{
    return std::make_shared<TCTCargaModel>();
}

// Each call creates a new object. As the model has no fields, separate instances behave the same
// and nothing has to be shared between them.
std::shared_ptr<ICTDocModel> NovoCTDocModel()
{
    return std::make_shared<TCTDocModel>();
}
