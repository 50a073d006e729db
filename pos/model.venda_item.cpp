#include "pos/model.venda_item.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.limites_valores.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

using namespace PosComum;

namespace {

const QString ClasseVendaItemModel = QStringLiteral("TVendaItemModel");
const QString Travessao = QStringLiteral("\u2014");

bool Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseVendaItemModel, metodo, linha), texto);
    return false;
}

void Audita(const QString& campo, const QString& antigo, const QString& novo, const QString& identificacao)
{
    NovoAuditoriaModel()->registra(QStringLiteral("VENDA_ITENS"), campo, antigo, novo, identificacao);
}

} // namespace

IVendaItemModel& TVendaItemModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

int TVendaItemModel::Quantidade()
{
    TUsoConexao uso(FConexao);
    uso.db().OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM VENDA_ITENS"));
    const int n = uso.db().Query.FieldByName(QStringLiteral("T")).AsInteger();
    uso.Confirma();
    return n;
}

bool TVendaItemModel::gravaDoCarrinho(int idVenda, int pdv)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    TQuorQuery& ins = uso.db().Query2;
    try {
        q.SetSQL(QStringLiteral("SELECT ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO\n"
                                "FROM CAIXA_ITENS WHERE PDV = :PDV"));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        ins.SetSQL(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO)\n"
                                  "VALUES (:ID_VENDA, :ID_PRODUTO, :ID_VENDEDOR, :DESCR, :VALOR, :QTD, :DESCONTO)"));
        int seq = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            auto item = NovoVendaItem();
            item->GetVenda()->SetID(idVenda);
            item->GetProduto()->SetID(q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger());
            item->GetVendedor()->SetID(q.FieldByName(QStringLiteral("ID_VENDEDOR")).AsInteger());
            item->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
            item->SetVALOR(q.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            item->SetQTD(q.FieldByName(QStringLiteral("QTD")).AsCurrency());
            item->SetDESCONTO(q.FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
            item->SetSEQ(++seq);
            ins.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(item->GetVenda()->GetID());
            ins.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(item->GetProduto()->GetID());
            ins.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(item->GetVendedor()->GetID());
            ins.ParamByName(QStringLiteral("DESCR")).SetString(item->GetDESCR());
            ins.ParamByName(QStringLiteral("VALOR")).SetCurrency(item->GetVALOR());
            ins.ParamByName(QStringLiteral("QTD")).SetCurrency(item->GetQTD());
            ins.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(item->GetDESCONTO());
            ins.ExecSQL();
        }
        q.Close();
        ins.Close();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("gravaDoCarrinho"), __LINE__, QStringLiteral("Erro ao gravar os itens da venda!"),
              TextoErro(e));
    }
}

bool TVendaItemModel::adiciona(std::shared_ptr<IVendaItem> item)
{
    const QString metodo = QStringLiteral("adiciona");
    if (!item) return Aviso(metodo, __LINE__, QStringLiteral("O item da venda não foi informado!"));
    if (item->GetVenda()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe a venda do item!"));
    if (item->GetProduto()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o produto do item!"));
    if (item->GetVendedor()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o vendedor do item!"));
    if (item->GetQTD() <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    // o item guarda 0 no lugar de um valor negativo: as duas coisas se recusam aqui
    if (item->GetVALOR() <= Currency())
        return Aviso(metodo, __LINE__, QStringLiteral("O valor do item deve ser maior que zero!"));
    const QString fora = LimitesValores::ConfereLinha(item->GetVALOR(), item->GetQTD(), item->GetDESCONTO());
    if (!fora.isEmpty()) return Aviso(metodo, __LINE__, fora);

    bool somou = false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID, QTD FROM VENDA_ITENS\n"
                                "WHERE ID_VENDA = :ID_VENDA AND ID_PRODUTO = :ID_PRODUTO\n"
                                "  AND DESCR = :DESCR AND VALOR = :VALOR\n"
                                "ORDER BY ID"));
        q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(item->GetVenda()->GetID());
        q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(item->GetProduto()->GetID());
        q.ParamByName(QStringLiteral("DESCR")).SetString(item->GetDESCR());
        q.ParamByName(QStringLiteral("VALOR")).SetCurrency(item->GetVALOR());
        q.Open();
        const int existente = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        const Currency qtdExistente = q.IsEmpty() ? Currency() : q.Fields(1).AsCurrency();
        q.Close();
        // Somada à linha que já existe, a quantidade também tem de caber.
        if (existente > 0) {
            const QString somada =
                LimitesValores::ConfereLinha(item->GetVALOR(), qtdExistente + item->GetQTD(), Currency());
            if (!somada.isEmpty()) {
                uso.Desfaz();
                return Aviso(metodo, __LINE__, somada);
            }
        }
        if (existente > 0) {
            somou = true;
            q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS SET QTD = QTD + :QTD WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(item->GetQTD());
            q.ParamByName(QStringLiteral("ID")).SetInteger(existente);
            q.ExecSQL();
            item->SetID(existente);
        } else {
            q.SetSQL(QStringLiteral(
                "INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO)\n"
                "VALUES (:ID_VENDA, :ID_PRODUTO, :ID_VENDEDOR, :DESCR, :VALOR, :QTD, :DESCONTO)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(item->GetVenda()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(item->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(item->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(item->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(item->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(item->GetQTD());
            q.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(item->GetDESCONTO());
            q.Open();
            item->SetID(q.Fields(0).AsInteger());
            q.Close();
        }
        // O estoque muda na mesma transação do item: ou os dois, ou nenhum.
        AjustaEstoque(uso.db(), item->GetProduto()->GetID(), -item->GetQTD());
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao adicionar o item à venda!"), TextoErro(e));
    }
    const QString qtd = item->GetQTD().ParaTextoBR(4);
    const QString valor = item->GetVALOR().ParaTextoBR(2);
    if (somou)
        Audita(QStringLiteral("QTD"), Travessao, QStringLiteral("+ ") + qtd,
               QStringLiteral("Quantidade SOMADA a item já existente da venda %1: %2 (%3 x R$ %4)")
                   .arg(item->GetVenda()->GetID())
                   .arg(item->GetDESCR(), qtd, valor));
    else
        Audita(QStringLiteral("INCLUSÃO"), Travessao, QStringLiteral("%1 x R$ %2").arg(qtd, valor),
               QStringLiteral("Item ADICIONADO à venda %1, já fechada: %2").arg(item->GetVenda()->GetID()).arg(item->GetDESCR()));
    return true;
}

bool TVendaItemModel::remove(int id, Currency qtd)
{
    const QString metodo = QStringLiteral("remove");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda a remover!"));
    if (qtd <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));

    int idVenda = 0, idProduto = 0;
    QString descr;
    Currency qtdLinha, valorLinha;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID_VENDA, ID_PRODUTO, DESCR, QTD, VALOR FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        idVenda = q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger();
        idProduto = q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger();
        descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
        qtdLinha = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
        valorLinha = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        q.Close();
        if (qtd > qtdLinha) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__,
                         QStringLiteral("A quantidade a remover (%1) é maior que a quantidade do item (%2)!")
                             .arg(qtd.ParaTextoBR(4), qtdLinha.ParaTextoBR(4)));
        }
        if (qtd == qtdLinha) {
            q.SetSQL(QStringLiteral("DELETE FROM VENDA_ITENS WHERE ID = :ID"));
        } else {
            q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS\n"
                                    "   SET QTD = QTD - :QTD,\n"
                                    "       DESCONTO = ROUND(MINVALUE(DESCONTO, (QTD - CAST(:QTD_CAP AS NUMERIC(15,4))) * VALOR), 2)\n"
                                    " WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
            q.ParamByName(QStringLiteral("QTD_CAP")).SetCurrency(qtd);
        }
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        AjustaEstoque(uso.db(), idProduto, qtd);
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao remover o item da venda!"), TextoErro(e));
    }
    if (qtd == qtdLinha)
        Audita(QStringLiteral("EXCLUSÃO"), QStringLiteral("%1 x R$ %2").arg(qtdLinha.ParaTextoBR(4), valorLinha.ParaTextoBR(2)),
               Travessao, QStringLiteral("Item removido POR INTEIRO da venda %1: %2").arg(idVenda).arg(descr));
    else
        Audita(QStringLiteral("QTD"), qtdLinha.ParaTextoBR(4), (qtdLinha - qtd).ParaTextoBR(4),
               QStringLiteral("Remoção parcial de %1 do item na venda %2: %3")
                   .arg(qtd.ParaTextoBR(4))
                   .arg(idVenda)
                   .arg(descr));
    return true;
}

bool TVendaItemModel::desconto(int id, Currency desconto)
{
    const QString metodo = QStringLiteral("desconto");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda!"));
    if (desconto < Currency()) return Aviso(metodo, __LINE__, QStringLiteral("O desconto não pode ser negativo!"));
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT QTD * VALOR AS SUBTOTAL FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        const Currency subtotal = q.FieldByName(QStringLiteral("SUBTOTAL")).AsCurrency();
        q.Close();
        if (desconto > subtotal) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("O desconto informado é maior que o total do item!"));
        }
        q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS SET DESCONTO = :DESCONTO WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(desconto.ArredondaCasas(2));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao aplicar o desconto no item da venda!"), TextoErro(e));
    }
}

bool TVendaItemModel::valor(int id, Currency valor)
{
    const QString metodo = QStringLiteral("valor");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda!"));
    if (valor <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("O valor do item deve ser maior que zero!"));
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID, QTD FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool existe = !q.IsEmpty();
        const Currency qtd = existe ? q.Fields(1).AsCurrency() : Currency();
        q.Close();
        if (!existe) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        const QString fora = LimitesValores::ConfereLinha(valor, qtd, Currency());
        if (!fora.isEmpty()) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, fora);
        }
        q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS\n"
                                "   SET VALOR = :VALOR,\n"
                                "       DESCONTO = ROUND(MINVALUE(DESCONTO, QTD * CAST(:VALOR_CAP AS NUMERIC(15,4))), 2)\n"
                                " WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
        q.ParamByName(QStringLiteral("VALOR_CAP")).SetCurrency(valor);
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao alterar o valor do item da venda!"), TextoErro(e));
    }
}

void TVendaItemModel::get(QStandardItemModel& dados, int idVenda)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY I.ID) AS SEQ,\n"
                                "       I.ID, I.ID_PRODUTO, P.CPROD AS CODIGO, I.DESCR, VD.NOME AS VENDEDOR,\n"
                                "       I.VALOR, I.QTD, I.DESCONTO, I.TOTAL\n"
                                "FROM VENDA_ITENS I\n"
                                "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                "JOIN VENDEDORES VD ON VD.ID = I.ID_VENDEDOR\n"
                                "WHERE I.ID_VENDA = :IDVENDA\n"
                                "ORDER BY I.ID"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens da venda!"), TextoErro(e));
    }
}

std::shared_ptr<IVendaItemModel> NovoVendaItemModel()
{
    return NovaInstancia<IVendaItemModel, TVendaItemModel>();
}
