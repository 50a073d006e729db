/*
 * Keeps the lots of a product and reports them by expiry date. Adding a lot can also raise the
 * product's stock; both changes share one transaction, and the audit record follows once it is
 * confirmed. Every operation opens its own connection, and failures inside the transaction are
 * rethrown as EQuor with the method and a readable message. Input that fails a check brings up a
 * notice and returns false, so callers must tell a refusal from an exception.
 */
#include "masterdata/model.produto_lote.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/consultas.lista_compras.h"
#include "platform/EstadosBR.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QDateTime>
#include <QStandardItemModel>

namespace {

const QString ClasseProdutoLoteModel = QStringLiteral("TProdutoLoteModel");

// Being marked noreturn tells the compiler that a catch block ending here never falls through to
// the code after it.
[[noreturn]] void Lanca(const QString& metodo, int linha, const QString& frase, const std::exception& e)
{
    throw EQuor(Local(ClasseProdutoLoteModel, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") +
                TextoErro(e));
}


// A null date becomes empty text, so the report cell stays blank.
QString Data(const TValorBanco& v)
{
    return v.IsNull() ? QString() : v.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// A null number is shown as zero with the requested decimals, unlike a null date, which stays
// blank.
QString Numero(const TValorBanco& v, int casas)
{
    return FormataNumeroRelatorio(v.IsNull() ? Currency() : v.AsCurrency(), casas);
}

} // namespace

// Records a lot and, when somaEstoque is set, adds its quantity to the product's stock. `estoque`
// returns the stock after the call: with 10 in stock and a lot of 2.5, it is 12.5 when summing and
// 10 otherwise. It is zero whenever the input is refused or the database fails, so use it just
// when the result is true.
bool TProdutoLoteModel::adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade,
                                 Currency qtd, bool somaEstoque, Currency& estoque)
{
    estoque = Currency();
    const QString local = Local(ClasseProdutoLoteModel, QStringLiteral("adiciona"), __LINE__);
    if (idProduto <= 0) {
        Tools->Aviso(local, QStringLiteral("Grave o produto antes de incluir lotes!"));
        return false;
    }
    // `codigo` is what gets stored, while `mostra` is used in the audit text, so that a lot
    // without a code still reads clearly there.
    const QString codigo = Tools->LimpaTexto(lote, true, 30);
    const QString mostra = codigo.isEmpty() ? QStringLiteral("(sem lote)") : codigo;
    if (qtd <= Currency()) {
        Tools->Aviso(local, QStringLiteral("Informe a quantidade que entrou neste lote!"));
        return false;
    }
    // Checked when both dates are given; a lot that expires on its entry day is accepted.
    if (entrada.isValid() && validade.isValid() && validade < entrada) {
        Tools->Aviso(local, QStringLiteral("A validade do lote é anterior à data de entrada!"));
        return false;
    }
    TQuorDB db;
    QString descr;
    Currency atual;
    try {
        TTransacao transacao(db);
        // Read before any change, so the audit can show the stock as it was, along with the
        // product name.
        db.Query.SetSQL(QStringLiteral("SELECT XPROD, ESTOQUE FROM PRODUTOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
        db.Query.Open();
        descr = db.Query.FieldByName(QStringLiteral("XPROD")).AsString();
        atual = db.Query.FieldByName(QStringLiteral("ESTOQUE")).AsCurrency();
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTO_LOTES\n"
            "  (ID_PRODUTO, LOTE, ENTRADA, VALIDADE, QTD, DATA_CADASTRO, HORA_CADASTRO, ID_USUARIO)\n"
            "VALUES\n"
            "  (:ID_PRODUTO, :LOTE, :ENTRADA, :VALIDADE, :QTD, CURRENT_DATE, CURRENT_TIME, :ID_USUARIO)"));
        db.Query.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
        // A blank code is stored as null, not as empty text; the expiry report shows such lots as
        // "(sem lote)".
        if (codigo.isEmpty())
            db.Query.ParamByName(QStringLiteral("LOTE")).SetValor(TValorBanco());
        else
            db.Query.ParamByName(QStringLiteral("LOTE")).SetString(codigo);
        db.Query.ParamByName(QStringLiteral("ENTRADA")).SetDate(entrada);
        db.Query.ParamByName(QStringLiteral("VALIDADE")).SetDate(validade);
        db.Query.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
        db.Query.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
        db.Query.ExecSQL();
        estoque = atual;
        if (somaEstoque) {
            // The database adds to the value it holds, instead of receiving a total worked out
            // from the earlier read.
            db.Query.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :QTD WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
            db.Query.ExecSQL();
            estoque = atual + qtd;
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        // The new stock may already have been assigned when the update's confirmation fails, so it
        // is reset before the error goes up.
        estoque = Currency();
        Lanca(QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao adicionar o lote ao produto!"), e);
    }
    // Runs after Confirma, so an entry that was undone leaves no audit record. Lots added without
    // changing the stock are not audited here.
    if (somaEstoque)
        NovoAuditoriaModel()->registra(QStringLiteral("PRODUTOS"), QStringLiteral("ESTOQUE"),
                                       FormataNumeroRelatorio(atual, 4), FormataNumeroRelatorio(estoque, 4),
                                       QStringLiteral("Entrada do lote %1 no produto %2 - %3")
                                           .arg(mostra)
                                           .arg(idProduto)
                                           .arg(descr));
    return true;
}

// Deletes the lot row and leaves the product's stock alone, even if adding the lot had raised it.
// An id that matches no row still returns true, because the number of deleted rows is not checked.
bool TProdutoLoteModel::remove(int id)
{
    if (id <= 0) {
        Tools->Aviso(Local(ClasseProdutoLoteModel, QStringLiteral("remove"), __LINE__), QStringLiteral("Informe o lote a remover!"));
        return false;
    }
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("DELETE FROM PRODUTO_LOTES WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("remove"), __LINE__, QStringLiteral("Erro ao remover o lote do produto!"), e);
    }
    return true;
}

// Lists the product's lots with the earliest expiry first, those without one at the end, and ID
// settling ties. A product without lots gives no rows.
void TProdutoLoteModel::get(QStandardItemModel& dados, int idProduto)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ID, LOTE, ENTRADA, VALIDADE, QTD\n"
                                       "FROM PRODUTO_LOTES\n"
                                       "WHERE ID_PRODUTO = :ID_PRODUTO\n"
                                       "ORDER BY VALIDADE NULLS LAST, ID"));
        db.Query.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
        db.Query.Open();
        ListaCadastro::CopiaParaDados(db.Query, dados);
        db.Query.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os lotes do produto!"), e);
    }
}

// Lists lots of active products that expire up to and including `ate`. There is no lower bound, so
// expired lots appear too, while lots without an expiry date don't. Every row repeats the headings
// and totals. If today is the 10th and `ate` the 31st, lots expiring on the 8th, 10th and 20th
// give GERAL_LOTES 3 and GERAL_VENCIDOS 1, since a lot expiring today is not yet expired.
void TProdutoLoteModel::getLotesValidade(QStandardItemModel& dados, bool somenteComEstoque, const QDate& ate,
                                         int ordem)
{
    const QString titulo = QStringLiteral("Lotes de Produtos");
    const QString situacao =
        QStringLiteral("Lotes com validade até ") + ate.toString(QStringLiteral("dd/MM/yyyy"));
    // Any `ordem` other than 1 means product description; the SQL below makes the same choice, and
    // the two must agree or the report announces an order it doesn't have.
    const QString filtro =
        (somenteComEstoque ? QStringLiteral("Estoque: somente produtos com estoque maior que zero")
                           : QStringLiteral("Estoque: todos os produtos, inclusive os zerados")) +
        (ordem == 1 ? QStringLiteral("   |   Ordem: validade") : QStringLiteral("   |   Ordem: descrição do produto"));
    const QString emissao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString emissor = Config ? Config->GetFantasia() : QString();

    TQuorDB db;
    try {
        TTransacao transacao(db);
        QString sql = QStringLiteral("SELECT P.CPROD AS CODIGO, P.XPROD AS DESCR, P.UCOM AS UNID,\n"
                                     "       COALESCE(P.CUSTO, 0) AS CUSTO,\n"
                                     "       COALESCE(P.VENDA, 0) AS VENDA,\n"
                                     "       COALESCE(P.ESTOQUE, 0) AS ESTOQUE,\n"
                                     "       L.LOTE, L.ENTRADA, L.VALIDADE,\n"
                                     "       COUNT(*) OVER () AS GERAL_LOTES,\n"
                                     "       SUM(CASE WHEN L.VALIDADE < :HOJE THEN 1 ELSE 0 END)\n"
                                     "           OVER () AS GERAL_VENCIDOS\n"
                                     "FROM PRODUTO_LOTES L\n"
                                     "JOIN PRODUTOS P ON P.ID = L.ID_PRODUTO\n"
                                     "WHERE L.VALIDADE IS NOT NULL\n"
                                     "  AND L.VALIDADE <= :ATE\n"
                                     "  AND P.ATIVO = TRUE\n");
        // Tests the product's total stock, not the quantity of the lot, so all the lots of a
        // product stay or go together. The window totals are computed after this filter.
        if (somenteComEstoque) sql += QStringLiteral("  AND COALESCE(P.ESTOQUE, 0) > 0\n");
        // L.ID comes last so that lots equal in everything else keep the same order on each run.
        sql += ordem == 1 ? QStringLiteral("ORDER BY L.VALIDADE, P.XPROD, P.CPROD, L.ID")
                          : QStringLiteral("ORDER BY P.XPROD, P.CPROD, L.VALIDADE, L.ID");
        db.Query.SetSQL(sql);
        db.Query.ParamByName(QStringLiteral("ATE")).SetDate(ate);
        // Vencido é o que vence antes de hoje no estado da empresa, e não no
        // dia do servidor do banco (CURRENT_DATE segue o fuso da máquina).
        db.Query.ParamByName(QStringLiteral("HOJE")).SetDate(AgoraNaUF(Config ? Config->GetUF() : QString()).date());
        db.Query.Open();
        // Built once and reused between calls. Its 16 names must stay in the order of `valores`
        // below, which is matched by position.
        static const QStringList campos = {
            QStringLiteral("TITULO"),  QStringLiteral("SITUACAO"), QStringLiteral("FILTRO"),
            QStringLiteral("EMISSAO"), QStringLiteral("EMISSOR"),  QStringLiteral("CODIGO"),
            QStringLiteral("DESCR"),   QStringLiteral("UNID"),     QStringLiteral("CUSTO"),
            QStringLiteral("VENDA"),   QStringLiteral("ESTOQUE"),  QStringLiteral("LOTE"),
            QStringLiteral("ENTRADA"), QStringLiteral("VALIDADE"), QStringLiteral("GERAL_LOTES"),
            QStringLiteral("GERAL_VENCIDOS")};
        // Cleared after Open, so a query that fails leaves the caller's previous rows in place.
        dados.clear();
        dados.setColumnCount(int(campos.size()));
        dados.setHorizontalHeaderLabels(campos);
        TQuorQuery& q = db.Query;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString lote = q.FieldByName(QStringLiteral("LOTE")).AsString().trimmed();
            const QStringList valores = {
                titulo,
                situacao,
                filtro,
                emissao,
                emissor,
                q.FieldByName(QStringLiteral("CODIGO")).AsString(),
                q.FieldByName(QStringLiteral("DESCR")).AsString(),
                q.FieldByName(QStringLiteral("UNID")).AsString(),
                Numero(q.FieldByName(QStringLiteral("CUSTO")).Valor(), 2),
                Numero(q.FieldByName(QStringLiteral("VENDA")).Valor(), 2),
                Numero(q.FieldByName(QStringLiteral("ESTOQUE")).Valor(), 4),
                lote.isEmpty() ? QStringLiteral("(sem lote)") : lote,
                Data(q.FieldByName(QStringLiteral("ENTRADA")).Valor()),
                Data(q.FieldByName(QStringLiteral("VALIDADE")).Valor()),
                QString::number(q.FieldByName(QStringLiteral("GERAL_LOTES")).AsInt64()),
                QString::number(q.FieldByName(QStringLiteral("GERAL_VENCIDOS")).AsInt64()),
            };
            QList<QStandardItem*> linha;
            for (const QString& v : valores) linha << new QStandardItem(v);
            // From here the model owns the row's items and deletes them when it is cleared or
            // destroyed.
            dados.appendRow(linha);
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("getLotesValidade"), __LINE__, QStringLiteral("Erro ao listar os lotes por validade!"), e);
    }
}

std::shared_ptr<IProdutoLoteModel> NovoProdutoLoteModel()
{
    return std::make_shared<TProdutoLoteModel>();
}
