/*
 * Works on the item rows of a supplier invoice (ENTRADA_XML_ITENS) before it enters stock: links,
 * ignores, splits, costs and prices them. The edits to an item share one path: confere reads it
 * through leItem and turns away a stocked invoice, then gravaItem runs an UPDATE that repeats the
 * same test inside the statement. Only after that commit is the lesson about the supplier's code
 * passed on through NovoProdutoVinculoModel. cadastraProduto saves a product and ends in vincula,
 * while ajustaVenda writes to PRODUTOS and not to the items. No item data is kept between calls;
 * ids go in and the rows are read again.
 */
#include "purchases/model.entrada_xml_item.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.produto_grupo.h"
#include "masterdata/dbo.trib.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_vinculo.h"
#include "purchases/model.entrada_xml.h"

#include <QStandardItemModel>

namespace {

// Class name as text, handed over with the method and line in the warnings and errors raised here.
const QString ClasseItemModel = QStringLiteral("TEntradaXmlItemModel");

const QString AvisoNaoEncontrado = QStringLiteral("Este item não foi encontrado!");
// Shown in two cases: confere finds the invoice already in stock, or the guarded UPDATE in
// gravaItem returns no row.
const QString AvisoNoEstoque =
    QStringLiteral("Esta nota já deu entrada no estoque: estorne antes de mexer nos itens.");

// Condição das gravações nos itens: a nota não está no estoque. Outra estação
// pode ter lançado a nota depois da leitura do item; a gravação não acontece.
const QString SoForaDoEstoque = QStringLiteral(
    "  AND NOT EXISTS (SELECT 1 FROM ENTRADA_XML E WHERE E.ID = ENTRADA_XML_ITENS.ID_ENTRADA\n"
    "    AND COALESCE(E.IMPORTADO, FALSE) = TRUE)\n"
    "RETURNING ID");

// linha is the __LINE__ of the operation, passed down through confere and gravaItem, so the
// location names the method the user called and not the helper that noticed the problem.
void Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseItemModel, metodo, linha), texto);
}

// NULL counts as zero, so the sums and comparisons on optional money columns need no null test of
// their own.
Currency Moeda(const TCampo& campo)
{
    return campo.IsNull() ? Currency() : campo.AsCurrency();
}

// Holds only the configuration role, so one instance can serve different invoices in turn.
class TEntradaXmlItemModel final : public IEntradaXmlItemModel {
public:
    TEntradaXmlItemModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TEntradaXmlItemModel(std::shared_ptr<IConfigEstoque> estoque) : Config(std::move(estoque)) {}

    void get(QStandardItemModel& dados, int idEntrada) override;
    int pendentes(int idEntrada) override;
    bool vincula(int idItem, int idProduto) override;
    bool desvincula(int idItem, bool esquecer) override;
    bool ignora(int idItem, bool ignorar) override;
    bool fraciona(int idItem, Currency fator) override;
    bool restaura(int idItem) override;
    bool cadastraProduto(int idItem, int& idProduto) override;
    bool ajustaVenda(int idEntrada, int idItem, Currency margem, int& ajustados) override;
    bool leItem(int idItem, TItemEntradaXml& item) override;

private:
    // Guarda comum: o item existe e a nota não está no estoque (avisa).
    bool confere(const QString& metodo, int linha, int idItem, TItemEntradaXml& item);
    // Roda a gravação condicional num item; false (com o aviso) quando a nota
    // entrou no estoque nesse meio tempo.
    bool gravaItem(const QString& metodo, int linha, const QString& erro, const QString& sql,
                   const std::function<void(TQuorQuery&)>& parametros);
    // Configurações que a classe lê (produtos e estoque); encobre o Config global.
    TConfigPapeis<IConfigEstoque> Config;
};

// Joins the item to its header, so one read brings the supplier, the issuer's CNPJ and the stock
// flag that confere needs. The output is cleared before anything else, so values of an earlier
// call never survive a false return. Fields are read by position: the column order of the SELECT
// and the indexes 0 to 25 below must change together.
bool TEntradaXmlItemModel::leItem(int idItem, TItemEntradaXml& item)
{
    item = TItemEntradaXml();
    if (idItem <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral(
        "SELECT I.ID, I.ID_ENTRADA, I.ID_PRODUTO, E.ID_FORNECEDOR, E.NNF, E.CNPJ_EMIT, I.CPROD_EXT, I.CEAN_EXT,\n"
        "  I.XPROD_EXT, I.UCOM_EXT, I.NCM, I.CEST, I.QCOM_EXT, I.VUNCOM_EXT, I.FATOR, I.QTD, I.CUSTO, I.VPROD,\n"
        "  I.VDESC, I.VFRETE, I.VSEG, I.VOUTRO, I.VIPI, I.VICMSST,\n"
        "  COALESCE(I.IGNORADO, FALSE) IGNORADO, COALESCE(E.IMPORTADO, FALSE) IMPORTADO\n"
        "FROM ENTRADA_XML_ITENS I\n"
        "JOIN ENTRADA_XML E ON E.ID = I.ID_ENTRADA\n"
        "WHERE I.ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
    q.Open();
    // Taken while the query is open, because the answer is returned after Close.
    const bool achou = !q.IsEmpty();
    if (achou) {
        item.ID = q.Fields(0).AsInteger();
        item.IDEntrada = q.Fields(1).AsInteger();
        // A NULL product becomes 0, meaning not linked; the IDProduto >= 1 tests in fraciona,
        // restaura and cadastraProduto rely on this.
        item.IDProduto = q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger();
        item.IDFornecedor = q.Fields(3).IsNull() ? 0 : q.Fields(3).AsInteger();
        item.NNF = q.Fields(4).IsNull() ? 0 : q.Fields(4).AsInteger();
        item.CNPJEmit = q.Fields(5).AsString();
        item.CProdExt = q.Fields(6).AsString();
        item.CEANExt = q.Fields(7).AsString();
        item.XProdExt = q.Fields(8).AsString();
        item.UComExt = q.Fields(9).AsString();
        item.NCM = q.Fields(10).AsString();
        item.CEST = q.Fields(11).AsString();
        item.QComExt = Moeda(q.Fields(12));
        item.VUnComExt = Moeda(q.Fields(13));
        // A NULL, zero or negative factor is read as 1, the supplier's own packing.
        // cadastraProduto compares this value with 1 to choose the unit of the new product.
        const Currency fator = Moeda(q.Fields(14));
        item.Fator = fator > Currency() ? fator : Currency(1);
        item.Qtd = Moeda(q.Fields(15));
        item.Custo = Moeda(q.Fields(16));
        item.VProd = Moeda(q.Fields(17));
        item.VDesc = Moeda(q.Fields(18));
        item.VFrete = Moeda(q.Fields(19));
        item.VSeg = Moeda(q.Fields(20));
        item.VOutro = Moeda(q.Fields(21));
        item.VIPI = Moeda(q.Fields(22));
        item.VICMSST = Moeda(q.Fields(23));
        item.Ignorado = q.Fields(24).AsBoolean();
        item.Importado = q.Fields(25).AsBoolean();
    }
    q.Close();
    // The commit also runs when no row was found, so both outcomes finish the read in the same
    // way.
    db.Conexao.Commit();
    return achou;
}

// Besides checking, it fills item, and the callers go on to use that copy for the CNPJ, the codes
// and the cost figures. The check gives an early and exact warning but holds no lock: the invoice
// can enter stock right after it, which is why gravaItem tests again.
bool TEntradaXmlItemModel::confere(const QString& metodo, int linha, int idItem, TItemEntradaXml& item)
{
    if (!leItem(idItem, item)) {
        Aviso(metodo, linha, AvisoNaoEncontrado);
        return false;
    }
    if (item.Importado) {
        Aviso(metodo, linha, AvisoNoEstoque);
        return false;
    }
    return true;
}

// sql must be an UPDATE of ENTRADA_XML_ITENS that ends inside its WHERE clause, because the guard
// appended to it starts with AND and closes with RETURNING ID. parametros binds the values once
// the text is set. True means that a row was changed and the commit was made.
bool TEntradaXmlItemModel::gravaItem(const QString& metodo, int linha, const QString& erro, const QString& sql,
                                     const std::function<void(TQuorQuery&)>& parametros)
{
    bool gravou = false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(sql + SoForaDoEstoque);
        parametros(q);
        q.ExecSQL();
        // RETURNING gives a row only if the UPDATE reached one. With no row the WHERE matched
        // nothing, Confirma is skipped and the stock warning follows.
        gravou = !q.IsEmpty() && !q.Fields(0).IsNull();
        q.Close();
        if (gravou) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseItemModel, metodo, linha, erro, TextoErro(e));
    }
    // The transaction object went out of scope with the try block, so it is already gone when the
    // message appears.
    if (!gravou) Aviso(metodo, linha, AvisoNoEstoque);
    return gravou;
}

// The LEFT JOIN keeps items that have no product yet; their P columns come back NULL and the user
// can still see and link them. Product columns that share a name with an item column carry the
// suffix _INT. Ordering by ID after NITEM keeps the order stable if a number repeats.
void TEntradaXmlItemModel::get(QStandardItemModel& dados, int idEntrada)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral(
            "SELECT I.ID, I.NITEM, I.CPROD_EXT, I.CEAN_EXT, I.XPROD_EXT, I.NCM, I.CEST, I.CFOP, I.UCOM_EXT,\n"
            "  I.QCOM_EXT, I.VUNCOM_EXT, I.VPROD, I.VDESC, I.VFRETE, I.VSEG, I.VOUTRO, I.VIPI, I.VICMSST,\n"
            "  I.ID_PRODUTO, COALESCE(I.IGNORADO, FALSE) IGNORADO, COALESCE(I.CONFERIR, FALSE) CONFERIR,\n"
            "  COALESCE(I.FATOR, 1) FATOR, I.QTD, I.CUSTO,\n"
            "  P.CPROD, P.XPROD AS XPROD_INT, P.UCOM AS UCOM_INT, P.ESTOQUE, P.CUSTO AS CUSTO_INT, P.VENDA, P.ATIVO\n"
            "FROM ENTRADA_XML_ITENS I\n"
            "LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
            "WHERE I.ID_ENTRADA = :ID_ENTRADA\n"
            "ORDER BY I.NITEM, I.ID"));
        q.ParamByName(QStringLiteral("ID_ENTRADA")).SetInteger(idEntrada);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseItemModel, QStringLiteral("get"), __LINE__,
                        QStringLiteral("Erro ao listar os itens da entrada de XML!"), TextoErro(e));
    }
}

// NULL in IGNORADO counts as not ignored. With five items, three linked and one ignored without a
// product, the result is 1. A non-positive id gives 0 without a query, so 0 alone does not show
// that the invoice exists.
int TEntradaXmlItemModel::pendentes(int idEntrada)
{
    if (idEntrada <= 0) return 0;
    int n = 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS\n"
                                "WHERE ID_ENTRADA = :ID AND ID_PRODUTO IS NULL AND COALESCE(IGNORADO, FALSE) = FALSE"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idEntrada);
        q.Open();
        n = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseItemModel, QStringLiteral("pendentes"), __LINE__,
                        QStringLiteral("Erro ao contar os itens pendentes!"), TextoErro(e));
    }
    return n;
}

// The same UPDATE sets the product and clears IGNORADO, so an ignored item becomes active again
// once it is linked. A link that was already there is replaced.
bool TEntradaXmlItemModel::vincula(int idItem, int idProduto)
{
    const QString metodo = QStringLiteral("vincula");
    if (idItem <= 0 || idProduto <= 0) {
        Aviso(metodo, __LINE__, QStringLiteral("Informe o item e o produto para vincular!"));
        return false;
    }
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    if (!gravaItem(metodo, __LINE__, QStringLiteral("Erro ao vincular o item da entrada de XML!"),
                   QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = :ID_PRODUTO, IGNORADO = FALSE\n"
                                  "WHERE ID = :ID\n"),
                   [&](TQuorQuery& q) {
                       q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
                       q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
                   }))
        return false;
    // Runs after the item's own commit, so a refused UPDATE teaches nothing about the supplier's
    // code. The link on the item does not depend on this second write.
    NovoProdutoVinculoModel()->grava(item.CNPJEmit, item.CProdExt, item.CEANExt, item.XProdExt, idProduto);
    return true;
}

// FATOR, QTD and CUSTO stay as they are, so a split made earlier survives the unlinking. With
// esquecer false only this item loses its product and the remembered link for the supplier's code
// is kept.
bool TEntradaXmlItemModel::desvincula(int idItem, bool esquecer)
{
    const QString metodo = QStringLiteral("desvincula");
    if (idItem <= 0) return false;
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    if (!gravaItem(metodo, __LINE__, QStringLiteral("Erro ao desvincular o item da entrada de XML!"),
                   QStringLiteral("UPDATE ENTRADA_XML_ITENS SET ID_PRODUTO = NULL, CONFERIR = FALSE\n"
                                  "WHERE ID = :ID\n"),
                   [&](TQuorQuery& q) { q.ParamByName(QStringLiteral("ID")).SetInteger(idItem); }))
        return false;
    // The removal gets the issuer's CNPJ and the supplier's code, not the item id: it concerns the
    // code and not just this row.
    if (esquecer) NovoProdutoVinculoModel()->removePorItem(item.CNPJEmit, item.CProdExt);
    return true;
}

// Serves both directions through the flag. ID_PRODUTO is left alone, so an item that had a product
// keeps it while ignored and is linked again as soon as the flag is cleared. While it is set,
// pendentes and ajustaVenda pass over the item.
bool TEntradaXmlItemModel::ignora(int idItem, bool ignorar)
{
    const QString metodo = QStringLiteral("ignora");
    if (idItem <= 0) return false;
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    if (!gravaItem(metodo, __LINE__, QStringLiteral("Erro ao ignorar o item da entrada de XML!"),
                   QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = :IGNORADO WHERE ID = :ID\n"),
                   [&](TQuorQuery& q) {
                       q.ParamByName(QStringLiteral("IGNORADO")).SetBoolean(ignorar);
                       q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
                   }))
        return false;
    auto vinculos = NovoProdutoVinculoModel();
    // The memory follows the item's new state, so lifting the flag also drops the record that
    // ignoring had made.
    if (ignorar) vinculos->gravaIgnorado(item.CNPJEmit, item.CProdExt, item.XProdExt);
    else vinculos->removeIgnorado(item.CNPJEmit, item.CProdExt);
    return true;
}

// fator is how many units come in one supplier package: 2 boxes with factor 12 give QTD 24. The
// sum starts from QComExt, the quantity on the invoice, and not from Qtd, so a second call with 12
// gives 24 again and not 288.
bool TEntradaXmlItemModel::fraciona(int idItem, Currency fator)
{
    const QString metodo = QStringLiteral("fraciona");
    if (idItem <= 0) return false;
    if (fator <= Currency()) {
        Aviso(metodo, __LINE__, QStringLiteral("O fator do fracionamento tem de ser maior que zero!"));
        return false;
    }
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    // Rounded before the cost is worked out, so that CUSTO belongs to the very quantity that is
    // stored. For example 1.25 x 0.3333 is kept as 0.4166.
    const Currency qtd = (item.QComExt * fator).ArredondaCasas(4);
    // The cost comes from the line totals of the invoice and the new quantity. Dividing the former
    // CUSTO instead would pile up rounding with each new split.
    const Currency custo = EntradaXml::CustoUnitario(item.VProd, item.VDesc, item.VFrete, item.VSeg, item.VOutro,
                                                     item.VIPI, item.VICMSST, qtd);
    if (!gravaItem(metodo, __LINE__, QStringLiteral("Erro ao fracionar o item da entrada de XML!"),
                   QStringLiteral("UPDATE ENTRADA_XML_ITENS SET FATOR = :FATOR, QTD = :QTD, CUSTO = :CUSTO,\n"
                                  "  CONFERIR = FALSE\n"
                                  "WHERE ID = :ID\n"),
                   [&](TQuorQuery& q) {
                       q.ParamByName(QStringLiteral("FATOR")).SetCurrency(fator);
                       q.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
                       q.ParamByName(QStringLiteral("CUSTO")).SetCurrency(custo);
                       q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
                   }))
        return false;
    // The factor is remembered only for a linked item; the UPDATE above does not touch ID_PRODUTO.
    if (item.IDProduto >= 1)
        NovoProdutoVinculoModel()->gravaFator(item.CNPJEmit, item.CProdExt, fator, item.UComExt, item.VUnComExt);
    return true;
}

// Goes back to the invoice's own figures, so nothing has to be saved before a split to undo it.
// The product link and IGNORADO are not touched.
bool TEntradaXmlItemModel::restaura(int idItem)
{
    const QString metodo = QStringLiteral("restaura");
    if (idItem <= 0) return false;
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    // Must use QComExt: item was read before the UPDATE and its Qtd is still the split one. For 2
    // boxes split into 24 units, Qtd would store the cost of a unit beside a quantity of boxes.
    const Currency custo = EntradaXml::CustoUnitario(item.VProd, item.VDesc, item.VFrete, item.VSeg, item.VOutro,
                                                     item.VIPI, item.VICMSST, item.QComExt);
    if (!gravaItem(metodo, __LINE__, QStringLiteral("Erro ao restaurar o item da entrada de XML!"),
                   QStringLiteral("UPDATE ENTRADA_XML_ITENS SET FATOR = 1, QTD = QCOM_EXT, CUSTO = :CUSTO,\n"
                                  "  CONFERIR = FALSE\n"
                                  "WHERE ID = :ID\n"),
                   [&](TQuorQuery& q) {
                       q.ParamByName(QStringLiteral("CUSTO")).SetCurrency(custo);
                       q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
                   }))
        return false;
    // Factor 1 replaces the remembered split; without this, the next invoice with the same code
    // would follow the old factor.
    if (item.IDProduto >= 1)
        NovoProdutoVinculoModel()->gravaFator(item.CNPJEmit, item.CProdExt, Currency(1), item.UComExt,
                                              item.VUnComExt);
    return true;
}

// The product and the link are saved in separate steps. If vincula refuses, the result is false
// but idProduto already holds the id of the product just created; a refusal before the save leaves
// it at 0. Read idProduto as product created and the result as item linked.
bool TEntradaXmlItemModel::cadastraProduto(int idItem, int& idProduto)
{
    const QString metodo = QStringLiteral("cadastraProduto");
    idProduto = 0;
    if (idItem <= 0) return false;
    TItemEntradaXml item;
    if (!confere(metodo, __LINE__, idItem, item)) return false;
    // Without this stop, a second call for the same item would create another product and move the
    // link to it.
    if (item.IDProduto >= 1) {
        Aviso(metodo, __LINE__,
              QStringLiteral("Este item já está vinculado a um produto. Desvincule antes de cadastrar um novo."));
        return false;
    }
    const int idTrib = NovoProdutoModel()->UltimaTribPorNCMCest(item.NCM, item.CEST, 0);
    // With no stock configuration the margin is zero and the product is priced at cost.
    const Currency margem = Config ? Config->GetMargemPadrao() : Currency();
    // Cost 10.00 with margin 30 gives 10.00 x 1.30 = 13.0000. After a split Custo is already the
    // cost of one unit, so the price is per unit too.
    const Currency venda = (item.Custo * (Currency(1) + margem / Currency(100))).ArredondaCasas(4);

    auto grupo = NovoProdutoGrupo();
    // The group is fixed at record 1, and supplier and tax fall back to record 1 when none is
    // known, so all three references carry an id of at least 1.
    grupo->SetID(1);
    auto fornecedor = NovoFornecedor();
    fornecedor->SetID(item.IDFornecedor >= 1 ? item.IDFornecedor : 1);
    auto trib = NovoTrib();
    trib->SetID(idTrib >= 1 ? idTrib : 1);
    auto p = NovoProduto();
    p->SetGrupo(grupo);
    p->SetFornecedor(fornecedor);
    p->SetTrib(trib);
    QString codigo;
    // The product gets a code of its own, generated into codigo; the supplier's CProdExt is not
    // used for it.
    NovoProdutoModel()->DefinirOperacao(1).GeraCPROD(QString(), 0, codigo);
    p->SetCPROD(codigo);
    p->SetCEAN(item.CEANExt);
    p->SetCEANTRIB(item.CEANExt);
    p->SetCBARRA(QString());
    p->SetCBARRATRIB(QString());
    p->SetXPROD(item.XProdExt);
    p->SetNCM(item.NCM);
    p->SetCEST(item.CEST);
    p->SetINFADPROD(QString());
    // Fracionado, a loja vende a unidade, não a embalagem do fornecedor.
    const QString unidade = item.Fator == Currency(1) ? item.UComExt : QStringLiteral("UN");
    p->SetUCOM(unidade);
    p->SetUTRIB(unidade);
    p->SetQTRIB(Currency(1));
    p->SetCUSTO(item.Custo);
    p->SetLUCRO(margem);
    p->SetVENDA(venda);
    p->SetVALOR_PROMO(Currency());
    // Zero even though the item has a quantity, because the invoice has not entered stock yet:
    // confere has just checked that.
    p->SetESTOQUE(Currency());
    p->SetMINIMO(Currency());
    p->SetBALANCA(false);
    p->SetATIVO(true);
    p->SetCATALOG(false);
    int id = 0;
    // An id below 1 counts as failure even if salvar returns true, so vincula is not called with
    // an id it would refuse.
    if (!NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(p).salvar(id) || id < 1) return false;
    idProduto = id;
    return vincula(idItem, id);
}

// A positive idItem limits the work to one item. Ignored items are skipped, and so are those
// without a positive cost, which would otherwise set a price of zero. True with ajustados at 0
// means that nothing qualified. If two items share a product, both are counted and the later one
// in NITEM order sets the final price.
bool TEntradaXmlItemModel::ajustaVenda(int idEntrada, int idItem, Currency margem, int& ajustados)
{
    const QString metodo = QStringLiteral("ajustaVenda");
    ajustados = 0;
    if (idEntrada <= 0) return false;
    if (margem < Currency()) {
        Aviso(metodo, __LINE__, QStringLiteral("A margem de lucro não pode ser negativa!"));
        return false;
    }
    // Keeps one price change as text until the commit; the audit records are made from this list
    // afterwards.
    struct TLinhaAuditoria {
        QString Antigo, Novo, Identificacao;
    };
    QList<TLinhaAuditoria> auditoria;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // The inner JOIN leaves out items without a product, which have no price to adjust.
        QString sql = QStringLiteral("SELECT I.ID_PRODUTO, I.CUSTO, P.CPROD, P.XPROD, P.VENDA\n"
                                     "FROM ENTRADA_XML_ITENS I\n"
                                     "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                     "WHERE I.ID_ENTRADA = :ID_ENTRADA AND COALESCE(I.IGNORADO, FALSE) = FALSE\n"
                                     "  AND COALESCE(I.CUSTO, 0) > 0\n");
        // The same test guards the binding of ID below: the parameter exists in the text only when
        // this line was added.
        if (idItem > 0) sql += QStringLiteral("  AND I.ID = :ID\n");
        sql += QStringLiteral("ORDER BY I.NITEM, I.ID");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("ID_ENTRADA")).SetInteger(idEntrada);
        if (idItem > 0) q.ParamByName(QStringLiteral("ID")).SetInteger(idItem);
        q.Open();
        // A second query on the same connection, because q stays open as the cursor of the loop
        // while u updates inside the same transaction.
        TQuorQuery& u = db.Query2;
        u.SetSQL(QStringLiteral("UPDATE PRODUTOS SET VENDA = :VENDA, LUCRO = :LUCRO, DATA_ALTERACAO = CURRENT_DATE,\n"
                                "  HORA_ALTERACAO = CURRENT_TIME, VERSAO = VERSAO + 1\n"
                                "WHERE ID = :ID"));
        const QString margemTexto = margem.ParaTextoBR(4, false);
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency custo = q.Fields(1).AsCurrency();
            // margem is a markup on cost, not a share of the price: cost 8.50 with margin 40 gives
            // 8.50 x 1.40 = 11.9000.
            const Currency venda = (custo * (Currency(1) + margem / Currency(100))).ArredondaCasas(4);
            u.ParamByName(QStringLiteral("VENDA")).SetCurrency(venda);
            u.ParamByName(QStringLiteral("LUCRO")).SetCurrency(margem);
            u.ParamByName(QStringLiteral("ID")).SetInteger(q.Fields(0).AsInteger());
            u.ExecSQL();
            auditoria << TLinhaAuditoria{
                Moeda(q.Fields(4)).ParaTextoBR(4, false), venda.ParaTextoBR(4, false),
                QStringLiteral("Ajuste de venda pela entrada de XML (entrada nº %1, margem %2%) - produto %3 - %4")
                    .arg(idEntrada)
                    .arg(margemTexto, q.Fields(2).AsString().trimmed(), q.Fields(3).AsString().trimmed())};
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseItemModel, metodo, __LINE__,
                        QStringLiteral("Erro ao ajustar o preço de venda pela margem!"), TextoErro(e));
    }
    // Written after the commit, so the audit trail lists only prices that were confirmed.
    auto registro = NovoAuditoriaModel();
    for (const TLinhaAuditoria& a : auditoria)
        registro->registra(QStringLiteral("PRODUTOS"), QStringLiteral("VENDA"), a.Antigo, a.Novo, a.Identificacao);
    ajustados = int(auditoria.size());
    return true;
}

} // namespace

// The one way in from outside: the class sits in an unnamed namespace and callers hold just the
// interface.
std::shared_ptr<IEntradaXmlItemModel> NovoEntradaXmlItemModel()
{
    return NovaInstancia<IEntradaXmlItemModel, TEntradaXmlItemModel>();
}
