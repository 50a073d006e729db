/*
 * Keeps the queue of shelf labels and turns it into rows ready to print. Writes of a single label
 * go through salvar, which acts on the mode and label left by the fluent setters; adicionaProduto
 * fills both from a product and then calls it. Each database operation opens its own TQuorDB, and
 * every change is confirmed explicitly in a TTransacao. Input that fails a check in salvar gives a
 * warning and false, while a database exception while writing goes to LancaErroMetodo. For
 * reading, get lists the queue row by row and expande repeats each row by its quantity.
 */
#include "masterdata/model.etiqueta.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.limites_valores.h"
#include "masterdata/thread.produto_get.h"

#include <QStandardItemModel>

#include <utility>

namespace {

const QString ClasseEtiquetaModel = QStringLiteral("TEtiquetaModel");

QStandardItem* Item(const QVariant& valor)
{
    auto* item = new QStandardItem();
    item->setData(valor, Qt::EditRole);
    return item;
}

} // namespace

IEtiquetaModel& TEtiquetaModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

IEtiquetaModel& TEtiquetaModel::DefinirEtiqueta(std::shared_ptr<IEtiqueta> etiqueta)
{
    FEtiqueta = std::move(etiqueta);
    return *this;
}

// Returns 0 when the code is not queued; salvar relies on that 0 to choose between INSERT and
// adding to the existing row.
int TEtiquetaModel::IdPorCodigo(const QString& codigo)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT ID FROM ETIQUETAS WHERE CPROD = :CPROD"));
    db.Query.ParamByName(QStringLiteral("CPROD")).SetString(codigo);
    db.Query.Open();
    const int id = db.Query.IsEmpty() ? 0 : db.Query.Fields(0).AsInteger();
    db.Query.Close();
    db.Conexao.Commit();
    return id;
}

// Runs the checks before opening the transaction, then picks the statement from the mode and, when
// including, from whether the code is already queued. On success of an inclusion, id holds the row
// that was created or increased.
bool TEtiquetaModel::salvar(int& id)
{
    const QString metodo = QStringLiteral("salvar");
    // Shows the warning and yields false, so a check can warn and leave in one statement. The line
    // number comes from the call, which makes the reported place the failed check and not this
    // lambda.
    auto aviso = [&](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseEtiquetaModel, metodo, linha), texto);
        return false;
    };
    if (!FEtiqueta) return aviso(__LINE__, QStringLiteral("A etiqueta não foi informada para salvar!"));
    const IEtiqueta& e = *FEtiqueta;
    // Mode 3 deletes by this ID. Mode 1 replaces it further down with the ID found by product
    // code.
    id = e.GetID();
    if (FModo == 3 && id == 0) return aviso(__LINE__, QStringLiteral("Não foi informado o ID para excluir a etiqueta!"));
    if (FModo == 1) {
        if (e.GetCPROD().isEmpty()) return aviso(__LINE__, QStringLiteral("O código do produto não pode ser vazio!"));
        if (e.GetXPROD().isEmpty()) return aviso(__LINE__, QStringLiteral("A descrição do produto não pode ser vazia!"));
        if (e.GetUCOM().isEmpty()) return aviso(__LINE__, QStringLiteral("A unidade do produto não pode ser vazia!"));
        // o preço negativo fica como veio e se recusa aqui, com o produto
        for (const auto& [valor, nome] : {std::pair{e.GetVENDA(), QStringLiteral("O preço")},
                                          std::pair{e.GetVALOR_PROMO(), QStringLiteral("O preço de promoção")}}) {
            // An empty result means the price passed; otherwise it is the message to show, already
            // naming the price and the product.
            const QString fora = LimitesValores::ConferePrecoNegativo(valor, nome, e.GetXPROD());
            if (!fora.isEmpty()) return aviso(__LINE__, fora);
        }
        // Only VENDA must differ from zero. A zero VALOR_PROMO is accepted and means there is no
        // promotion, which is how expande reads it.
        if (e.GetVENDA().EhZero()) return aviso(__LINE__, QStringLiteral("O valor do produto não pode ser zerado!"));
        // The product code decides which row is meant, so an ID carried by the label is ignored
        // here.
        id = IdPorCodigo(e.GetCPROD());
    }
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        if (FModo == 3) {
            q.SetSQL(QStringLiteral("DELETE FROM ETIQUETAS WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
        } else if (FModo == 1 && id > 0) {
            // O código já está na fila: soma a quantidade; o resto fica como estava.
            q.SetSQL(QStringLiteral("UPDATE ETIQUETAS SET QTD = QTD + :QTD WHERE ID = :ID"));
            // The sum is done by the database: a row with QTD 3 that receives 2 more ends with 5.
            // Prices and description sent with the second inclusion are not written.
            q.ParamByName(QStringLiteral("QTD")).SetInteger(e.GetQTD());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
        } else if (FModo == 1) {
            q.SetSQL(QStringLiteral("INSERT INTO ETIQUETAS(CPROD, XPROD, UCOM, VENDA, VALOR_PROMO, QTD)\n"
                                    "VALUES(:CPROD, :XPROD, :UCOM, :VENDA, :VALOR_PROMO, :QTD) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("CPROD")).SetString(e.GetCPROD());
            q.ParamByName(QStringLiteral("XPROD")).SetString(e.GetXPROD());
            q.ParamByName(QStringLiteral("UCOM")).SetString(e.GetUCOM());
            q.ParamByName(QStringLiteral("VENDA")).SetCurrency(e.GetVENDA());
            q.ParamByName(QStringLiteral("VALOR_PROMO")).SetCurrency(e.GetVALOR_PROMO());
            q.ParamByName(QStringLiteral("QTD")).SetInteger(e.GetQTD());
            // Open is used instead of ExecSQL because RETURNING delivers the new ID as a result
            // row.
            q.Open();
            id = q.Fields(0).AsInteger();
            q.Close();
        }
        transacao.Confirma();
    } catch (const std::exception& erro) {
        LancaErroMetodo(ClasseEtiquetaModel, metodo, __LINE__, QStringLiteral("Erro ao salvar a etiqueta!"), TextoErro(erro));
    }
    return true;
}

bool TEtiquetaModel::salvar()
{
    // For callers that don't need the ID; it is received here and dropped.
    int id = 0;
    return salvar(id);
}

// Deletes without a filter, whatever mode or label is set. An already empty queue also gives true.
bool TEtiquetaModel::excluirTodas()
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("DELETE FROM ETIQUETAS"));
        db.Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEtiquetaModel, QStringLiteral("excluirTodas"), __LINE__,
                        QStringLiteral("Erro ao limpar a fila de etiquetas!"), TextoErro(e));
    }
    return true;
}

// Counts queue rows, not labels to print: one product with QTD 5 counts as 1.
int TEtiquetaModel::Quantidade()
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM ETIQUETAS"));
    db.Query.Open();
    const int t = db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    db.Query.Close();
    db.Conexao.Commit();
    return t;
}

// Blank fields and a zero price are refused here, before salvar could warn about them. A negative
// price is not zero, so it goes on and gets the warning from salvar.
bool TEtiquetaModel::adicionaProduto(std::shared_ptr<IProduto> produto)
{
    if (!produto) return false;
    if (produto->GetCPROD().trimmed().isEmpty() || produto->GetXPROD().trimmed().isEmpty() ||
        produto->GetUCOM().trimmed().isEmpty() || produto->GetVENDA().EhZero())
        return false;
    auto e = NovoEtiqueta();
    e->SetCPROD(produto->GetCPROD());
    e->SetXPROD(produto->GetXPROD());
    e->SetUCOM(produto->GetUCOM());
    e->SetVENDA(produto->GetVENDA());
    e->SetVALOR_PROMO(produto->GetVALOR_PROMO());
    // The fraction is dropped before the limits apply: a stock of 7.9 asks for 7 labels, while
    // 0.5, zero or a negative stock asks for 1. The upper cap keeps the conversion from int64_t to
    // int within range.
    const int64_t estoque = produto->GetESTOQUE().ParteInteira();
    e->SetQTD(estoque < 1 ? 1 : int(std::min<int64_t>(estoque, INT32_MAX)));
    // Replaces the mode and label previously set on this object, and they stay set after the call.
    // If the code is already queued, the quantity is added to it.
    return DefinirModo(1).DefinirEtiqueta(e).salvar();
}

void TEtiquetaModel::get(QStandardItemModel& dados)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT ID, CPROD, XPROD, UCOM, VENDA, VALOR_PROMO, QTD\n"
                                "FROM ETIQUETAS\n"
                                "ORDER BY CPROD"));
        q.Open();
        // The rows are copied while the query is still open.
        PreencheDadosProduto(q.FieldNames(), q.Linhas(), dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEtiquetaModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar a fila de etiquetas!"),
                        TextoErro(e));
    }
}

// Builds the whole list in a local model and only then moves it to dados, so the caller's model is
// not touched while rows are being read.
void TEtiquetaModel::expande(QStandardItemModel& dados)
{
    QStandardItemModel etiquetas;
    const QStringList campos{QStringLiteral("CPROD"),       QStringLiteral("XPROD"),     QStringLiteral("UCOM"),
                             QStringLiteral("VENDA"),       QStringLiteral("VALOR_PROMO"), QStringLiteral("VALOR_TXT"),
                             QStringLiteral("PROMO_TXT"),   QStringLiteral("PRECO_TXT")};
    etiquetas.setColumnCount(int(campos.size()));
    etiquetas.setHorizontalHeaderLabels(campos);
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT CPROD, XPROD, UCOM, VENDA, VALOR_PROMO, QTD\n"
                                "FROM ETIQUETAS\n"
                                "ORDER BY CPROD"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency venda = q.FieldByName(QStringLiteral("VENDA")).AsCurrency();
            const Currency promo = q.FieldByName(QStringLiteral("VALOR_PROMO")).AsCurrency();
            const QString cprod = q.FieldByName(QStringLiteral("CPROD")).AsString();
            const QString xprod = q.FieldByName(QStringLiteral("XPROD")).AsString();
            const QString ucom = q.FieldByName(QStringLiteral("UCOM")).AsString();
            const QString valor = QStringLiteral("R$ ") + venda.ParaTextoBR(2, true);
            // This text is built even when the promotion is zero. Whoever needs the price in force
            // should use PRECO_TXT: with VENDA 10 and VALOR_PROMO 8 it shows 8, and with
            // VALOR_PROMO 0 it shows 10.
            const QString textoPromo = QStringLiteral("Promoção: R$ ") + promo.ParaTextoBR(2, true);
            // O preço que vale na prateleira: o promocional, quando há um.
            const QString preco = promo > Currency() ? QStringLiteral("R$ ") + promo.ParaTextoBR(2, true) : valor;
            const int qtd = q.FieldByName(QStringLiteral("QTD")).AsInteger();
            // A QTD of zero or less yields no row. New items are created on every turn because an
            // item can belong to only one place in a model.
            for (int i = 0; i < qtd; ++i)
                etiquetas.appendRow({Item(cprod), Item(xprod), Item(ucom), Item(QVariant::fromValue(venda)),
                                     Item(QVariant::fromValue(promo)), Item(valor), Item(textoPromo), Item(preco)});
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseEtiquetaModel, QStringLiteral("expande"), __LINE__,
                        QStringLiteral("Erro ao preparar as etiquetas para impressão!"), TextoErro(e));
    }
    dados.clear();
    dados.setColumnCount(etiquetas.columnCount());
    dados.setHorizontalHeaderLabels(campos);
    for (int r = 0; r < etiquetas.rowCount(); ++r) {
        QList<QStandardItem*> linha;
        // etiquetas owns its items and destroys them when the method ends, so dados must receive
        // clones.
        for (int c = 0; c < etiquetas.columnCount(); ++c) linha << etiquetas.item(r, c)->clone();
        dados.appendRow(linha);
    }
}

std::shared_ptr<IEtiquetaModel> NovoEtiquetaModel()
{
    return NovaInstancia<IEtiquetaModel, TEtiquetaModel>();
}
