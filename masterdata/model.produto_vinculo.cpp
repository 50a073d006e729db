/*
 * Keeps two memories keyed by the supplier's document and product code: which local product an
 * item corresponds to, with its learned conversion factor, and which items are to be ignored. The
 * key operations clean the document, refuse an incomplete key, and then bind the same normalised
 * pair, so what one method writes another can find. The link must be written by grava before
 * gravaFator can add a factor to it, and buscaVinculo reads both back. The ignored items live in
 * their own table, and writing one memory does not touch the other. Each operation opens its own
 * connection and transaction.
 */
#include "masterdata/model.produto_vinculo.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

namespace {

const QString ClasseProdutoVinculoModel = QStringLiteral("TProdutoVinculoModel");

// Writes and lookups both take the document through here, so the cleaned form must stay the same
// for rows already stored to be found.
QString Doc(const QString& cnpj)
{
    return Tools->LimpaDoc(cnpj);
}

// CNPJ e código presentes (o código conferido sem os espaços das pontas).
bool TemChave(const QString& doc, const QString& cprodExt)
{
    return !doc.isEmpty() && !cprodExt.trimmed().isEmpty();
}

// Stores NULL when the text is empty or only spaces. Other text is stored as received, outer
// spaces included, so the caller cleans it first.
void TextoOuNulo(TParametro& p, const QString& valor)
{
    if (valor.trimmed().isEmpty()) p.Clear();
    else p.SetString(valor);
}

// Parâmetros CNPJ e CPROD_EXT da chave da memória.
void PoeChave(TQuorQuery& q, const QString& doc, const QString& cprodExt)
{
    // doc must already have gone through Doc, while the code is normalised here; passing the raw
    // document would search for a different key.
    q.ParamByName(QStringLiteral("CNPJ")).SetString(doc);
    q.ParamByName(QStringLiteral("CPROD_EXT")).SetString(ProdutoVinculo::NormalizaCodigo(cprodExt));
}

// O comando com RETURNING achou linha (sem linha o Firebird devolve NULLs).
bool Retornou(const TQuorQuery& q)
{
    return !q.IsEmpty() && !q.Fields(0).IsNull();
}

// Shows the warning and returns false, so a validation can warn and leave the method in one return
// statement.
bool Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseProdutoVinculoModel, metodo, linha), texto);
    return false;
}

} // namespace

namespace ProdutoVinculo {
// Part of the stored key: changing the cleaning or the limit of 60 would leave existing rows under
// codes that no longer match. Trimming comes first so that outer spaces do not count towards the
// limit.
QString NormalizaCodigo(const QString& cprodExt)
{
    return Tools->LimpaTexto(cprodExt.trimmed(), true, 60);
}
} // namespace ProdutoVinculo

// Returns 0 both for an incomplete key and for a supplier item with no link, without a warning in
// either case. A database failure is raised instead, so 0 never stands for an error.
int TProdutoVinculoModel::idProduto(const QString& cnpj, const QString& cprodExt)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    int id = 0;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID_PRODUTO FROM PRODUTO_VINCULO\n"
                                "WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT"));
        PoeChave(q, doc, cprodExt);
        q.Open();
        // An empty result must be tested before the field is read.
        id = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("idProduto"), __LINE__,
                        QStringLiteral("Erro ao buscar o vínculo do produto!"), TextoErro(e));
    }
    return id;
}

// Creates the link or points an existing one to another product, in one command that matches on
// document and code. Saving the same pair again therefore updates the row instead of adding a
// second one. The key and the product are checked before the connection is opened.
bool TProdutoVinculoModel::grava(const QString& cnpj, const QString& cprodExt, const QString& ceanExt,
                                 const QString& xprodExt, int idProduto)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt))
        return Aviso(QStringLiteral("grava"), __LINE__,
                     QStringLiteral("Informe o CNPJ do emitente e o código do produto para gravar o vínculo!"));
    if (idProduto <= 0)
        return Aviso(QStringLiteral("grava"), __LINE__, QStringLiteral("Informe o produto para gravar o vínculo!"));
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // FATOR, UCOM_EXT e VUNCOM_EXT ficam de fora: trocar o produto de um
        // vínculo não apaga o fracionamento aprendido.
        q.SetSQL(QStringLiteral(
            "UPDATE OR INSERT INTO PRODUTO_VINCULO\n"
            "  (CNPJ, CPROD_EXT, CEAN_EXT, XPROD_EXT, ID_PRODUTO, DATA, HORA, ID_USUARIO)\n"
            "VALUES (:CNPJ, :CPROD_EXT, :CEAN_EXT, :XPROD_EXT, :ID_PRODUTO, CURRENT_DATE, CURRENT_TIME, :ID_USUARIO)\n"
            "MATCHING (CNPJ, CPROD_EXT)"));
        PoeChave(q, doc, cprodExt);
        // Only digits are kept, at most 14, and NULL is stored if none remain. On an existing link
        // this and the description are replaced too, so a blank value erases what was saved
        // before.
        TextoOuNulo(q.ParamByName(QStringLiteral("CEAN_EXT")), Tools->SoNumeros(ceanExt, true).left(14));
        TextoOuNulo(q.ParamByName(QStringLiteral("XPROD_EXT")), Tools->LimpaTexto(xprodExt, true, 120));
        q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
        // The user is recorded as 0 when no configuration is available.
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("grava"), __LINE__,
                        QStringLiteral("Erro ao gravar o vínculo do produto!"), TextoErro(e));
    }
    return true;
}

// Deletes by the ID of the link's row, not of the product. True means the command ran, even if no
// row had that ID; only an ID of zero or less gives false.
bool TProdutoVinculoModel::remove(int id)
{
    if (id <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("DELETE FROM PRODUTO_VINCULO WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("remove"), __LINE__,
                        QStringLiteral("Erro ao remover o vínculo do produto!"), TextoErro(e));
    }
    return true;
}

// Same deletion as remove, for callers that know the supplier's item but not the row ID. An
// incomplete key gives false without a warning, and a key with no link still gives true. The
// learned factor is in the same row and goes with it.
bool TProdutoVinculoModel::removePorItem(const QString& cnpj, const QString& cprodExt)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("DELETE FROM PRODUTO_VINCULO WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT"));
        PoeChave(q, doc, cprodExt);
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("removePorItem"), __LINE__,
                        QStringLiteral("Erro ao remover o vínculo do produto!"), TextoErro(e));
    }
    return true;
}

// An empty document lists the links of all suppliers instead of refusing the call, unlike the
// methods that need a full key.
void TProdutoVinculoModel::get(QStandardItemModel& dados, const QString& cnpj)
{
    const QString doc = Doc(cnpj);
    // The LEFT JOIN keeps links whose product is not in PRODUTOS; their CPROD, XPROD and ATIVO
    // come back as NULL.
    QString sql = QStringLiteral("SELECT V.ID, V.CNPJ, V.CPROD_EXT, V.CEAN_EXT, V.XPROD_EXT, V.ID_PRODUTO,\n"
                                 "  P.CPROD, P.XPROD, P.ATIVO, V.DATA\n"
                                 "FROM PRODUTO_VINCULO V\n"
                                 "LEFT JOIN PRODUTOS P ON P.ID = V.ID_PRODUTO\n");
    if (!doc.isEmpty()) sql += QStringLiteral("WHERE V.CNPJ = :CNPJ\n");
    sql += QStringLiteral("ORDER BY V.CNPJ, V.CPROD_EXT");
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(sql);
        // Must follow the same condition as the WHERE above, since the CNPJ parameter exists in
        // the SQL only when that line was added.
        if (!doc.isEmpty()) q.ParamByName(QStringLiteral("CNPJ")).SetString(doc);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("get"), __LINE__,
                        QStringLiteral("Erro ao listar os vínculos de produto!"), TextoErro(e));
    }
}

bool TProdutoVinculoModel::buscaVinculo(const QString& cnpj, const QString& cprodExt, int& idProduto,
                                        Currency& fator, Currency& vUnCom, QString& uCom)
{
    // The outputs get their defaults before anything can return, so an incomplete key or a missing
    // link leaves product 0, factor 1, price 0 and no unit instead of the caller's old values.
    idProduto = 0;
    fator = Currency(1);
    vUnCom = Currency();
    uCom.clear();
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID_PRODUTO, FATOR, UCOM_EXT, VUNCOM_EXT FROM PRODUTO_VINCULO\n"
                                "WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT"));
        PoeChave(q, doc, cprodExt);
        q.Open();
        if (!q.IsEmpty()) {
            idProduto = q.Fields(0).AsInteger();
            // A stored factor replaces the default only when positive: 12 gives 12, while NULL, 0
            // or a negative value leaves 1, so multiplying or dividing by the result is always
            // possible.
            if (!q.Fields(1).IsNull() && q.Fields(1).AsCurrency() > Currency()) fator = q.Fields(1).AsCurrency();
            uCom = q.Fields(2).AsString().trimmed();
            vUnCom = q.Fields(3).IsNull() ? Currency() : q.Fields(3).AsCurrency();
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("buscaVinculo"), __LINE__,
                        QStringLiteral("Erro ao buscar o vínculo do produto!"), TextoErro(e));
    }
    // Depends on the product alone; a link without a learned factor still returns true.
    return idProduto > 0;
}

// Updates the factor, unit and price of an existing link and leaves its product alone. Without a
// link it returns false and shows no warning, so a caller that needs one must call grava first.
bool TProdutoVinculoModel::gravaFator(const QString& cnpj, const QString& cprodExt, Currency fator,
                                      const QString& uCom, Currency vUnCom)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt))
        return Aviso(QStringLiteral("gravaFator"), __LINE__,
                     QStringLiteral("Informe o CNPJ do emitente e o código do produto para gravar o fracionamento!"));
    // Zero and negative factors are refused here, and buscaVinculo would read them back as 1
    // anyway.
    if (fator <= Currency())
        return Aviso(QStringLiteral("gravaFator"), __LINE__,
                     QStringLiteral("O fator do fracionamento tem de ser maior que zero!"));
    bool gravou = false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE PRODUTO_VINCULO SET FATOR = :FATOR, UCOM_EXT = :UCOM_EXT,\n"
                                "  VUNCOM_EXT = :VUNCOM_EXT, DATA = CURRENT_DATE, HORA = CURRENT_TIME,\n"
                                "  ID_USUARIO = :ID_USUARIO\n"
                                "WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT\n"
                                "RETURNING(ID)"));
        PoeChave(q, doc, cprodExt);
        q.ParamByName(QStringLiteral("FATOR")).SetCurrency(fator);
        // The unit is cleaned and limited to 6 characters, and is stored as NULL when blank.
        TextoOuNulo(q.ParamByName(QStringLiteral("UCOM_EXT")), Tools->LimpaTexto(uCom, true, 6));
        q.ParamByName(QStringLiteral("VUNCOM_EXT")).SetCurrency(vUnCom);
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
        q.ExecSQL();
        // RETURNING gives an ID only if the UPDATE found the link, which is how a missing link is
        // noticed. It has to be read before the query is closed.
        gravou = Retornou(q);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("gravaFator"), __LINE__,
                        QStringLiteral("Erro ao gravar o fracionamento do vínculo!"), TextoErro(e));
    }
    return gravou;
}

// The existence of the row is the whole answer, so its other columns are not read. An incomplete
// key counts as not ignored.
bool TProdutoVinculoModel::ignorado(const QString& cnpj, const QString& cprodExt)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return false;
    bool achou = false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID FROM PRODUTO_IGNORADO WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT"));
        PoeChave(q, doc, cprodExt);
        q.Open();
        achou = !q.IsEmpty();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("ignorado"), __LINE__,
                        QStringLiteral("Erro ao consultar a memória do item ignorado!"), TextoErro(e));
    }
    return achou;
}

// Marking an item twice updates the same row with the new description, date, time and user. An
// incomplete key returns false without a warning, unlike grava. An existing product link for the
// same item stays in place, so a caller may find both memories filled.
bool TProdutoVinculoModel::gravaIgnorado(const QString& cnpj, const QString& cprodExt, const QString& xprodExt)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral(
            "UPDATE OR INSERT INTO PRODUTO_IGNORADO (CNPJ, CPROD_EXT, XPROD_EXT, DATA, HORA, ID_USUARIO)\n"
            "VALUES (:CNPJ, :CPROD_EXT, :XPROD_EXT, CURRENT_DATE, CURRENT_TIME, :ID_USUARIO)\n"
            "MATCHING (CNPJ, CPROD_EXT)"));
        PoeChave(q, doc, cprodExt);
        TextoOuNulo(q.ParamByName(QStringLiteral("XPROD_EXT")), Tools->LimpaTexto(xprodExt, true, 120));
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("gravaIgnorado"), __LINE__,
                        QStringLiteral("Erro ao gravar a memória do item ignorado!"), TextoErro(e));
    }
    return true;
}

// Makes ignorado answer false for the item again. Returns true even when the item was not marked,
// so it can be repeated without harm.
bool TProdutoVinculoModel::removeIgnorado(const QString& cnpj, const QString& cprodExt)
{
    const QString doc = Doc(cnpj);
    if (!TemChave(doc, cprodExt)) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("DELETE FROM PRODUTO_IGNORADO WHERE CNPJ = :CNPJ AND CPROD_EXT = :CPROD_EXT"));
        PoeChave(q, doc, cprodExt);
        q.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseProdutoVinculoModel, QStringLiteral("removeIgnorado"), __LINE__,
                        QStringLiteral("Erro ao remover a memória do item ignorado!"), TextoErro(e));
    }
    return true;
}

// Callers receive only the interface; the model holds no data from one call to the next, apart
// from its configuration.
std::shared_ptr<IProdutoVinculoModel> NovoProdutoVinculoModel()
{
    return NovaInstancia<IProdutoVinculoModel, TProdutoVinculoModel>();
}
