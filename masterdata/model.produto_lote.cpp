#include "masterdata/model.produto_lote.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "app/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/thread.produto_get.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

namespace {

const QString Classe = QStringLiteral("TProdutoLoteModel");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    Tools->Aviso(Local(Classe, metodo, linha), mensagem);
}

} // namespace

bool TProdutoLoteModel::adiciona(int idProduto, const QString& lote, const QDate& entrada, const QDate& validade,
                                 Currency quantidade, bool somaEstoque, Currency& estoque)
{
    estoque = Currency();
    const QString metodo = QStringLiteral("adiciona");
    if (idProduto <= 0) {
        Aviso(metodo, __LINE__, QStringLiteral("Grave o produto antes de incluir lotes!"));
        return false;
    }
    const QString codigo = Tools->LimpaTexto(lote, true, 30);
    const QString mostrado = codigo.isEmpty() ? QStringLiteral("(sem lote)") : codigo;
    if (quantidade <= Currency()) {
        Aviso(metodo, __LINE__, QStringLiteral("Informe a quantidade que entrou neste lote!"));
        return false;
    }
    if (entrada.isValid() && validade.isValid() && validade < entrada) {
        Aviso(metodo, __LINE__, QStringLiteral("A validade do lote é anterior à data de entrada!"));
        return false;
    }

    QString descricao;
    Currency antes;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT XPROD, ESTOQUE FROM PRODUTOS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
        q.Open();
        if (!q.IsEmpty()) {
            descricao = q.FieldByName(QStringLiteral("XPROD")).AsString();
            antes = q.FieldByName(QStringLiteral("ESTOQUE")).AsCurrency();
        }
        q.Close();
        q.SetSQL(QStringLiteral("INSERT INTO PRODUTO_LOTES\n"
                                "  (ID_PRODUTO, LOTE, ENTRADA, VALIDADE, QTD, DATA_CADASTRO, HORA_CADASTRO, ID_USUARIO)\n"
                                "VALUES\n"
                                "  (:ID_PRODUTO, :LOTE, :ENTRADA, :VALIDADE, :QTD, CURRENT_DATE, CURRENT_TIME, :ID_USUARIO)"));
        q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
        if (codigo.isEmpty()) q.ParamByName(QStringLiteral("LOTE")).Clear();
        else q.ParamByName(QStringLiteral("LOTE")).SetString(codigo);
        if (entrada.isValid()) q.ParamByName(QStringLiteral("ENTRADA")).SetDate(entrada);
        else q.ParamByName(QStringLiteral("ENTRADA")).Clear();
        if (validade.isValid()) q.ParamByName(QStringLiteral("VALIDADE")).SetDate(validade);
        else q.ParamByName(QStringLiteral("VALIDADE")).Clear();
        q.ParamByName(QStringLiteral("QTD")).SetCurrency(quantidade);
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config ? Config->GetUsuarioID() : 0);
        q.ExecSQL();
        estoque = antes;
        if (somaEstoque) {
            q.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :QTD WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(quantidade);
            q.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
            q.ExecSQL();
            estoque = antes + quantidade;
        }
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        estoque = Currency();
        DesfazELanca(db, Classe, metodo, __LINE__, QStringLiteral("Erro ao adicionar o lote ao produto!"), TextoErro(e));
    }
    if (somaEstoque)
        NovoAuditoriaModel()->registra(QStringLiteral("PRODUTOS"), QStringLiteral("ESTOQUE"),
                                       PosComum::FormataValor(antes, 4, true), PosComum::FormataValor(estoque, 4, true),
                                       QStringLiteral("Entrada do lote %1 no produto %2 - %3")
                                           .arg(mostrado)
                                           .arg(idProduto)
                                           .arg(descricao));
    return true;
}

bool TProdutoLoteModel::remove(int idLote)
{
    if (idLote <= 0) {
        Aviso(QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o lote a remover!"));
        return false;
    }
    TQuorDB db;
    try {
        db.Query.SetSQL(QStringLiteral("DELETE FROM PRODUTO_LOTES WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idLote);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        DesfazELanca(db, Classe, QStringLiteral("remove"), __LINE__, QStringLiteral("Erro ao remover o lote do produto!"),
                     TextoErro(e));
    }
    return true;
}

void TProdutoLoteModel::get(QStandardItemModel& dados, int idProduto)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT ID, LOTE, ENTRADA, VALIDADE, QTD\n"
                                "FROM PRODUTO_LOTES\n"
                                "WHERE ID_PRODUTO = :ID_PRODUTO\n"
                                "ORDER BY VALIDADE NULLS LAST, ID"));
        q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(idProduto);
        q.Open();
        PreencheDadosProduto(q.FieldNames(), q.Linhas(), dados);
        q.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        DesfazELanca(db, Classe, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os lotes do produto!"),
                     TextoErro(e));
    }
}

std::shared_ptr<IProdutoLoteModel> NovoProdutoLoteModel()
{
    return NovaInstancia<IProdutoLoteModel, TProdutoLoteModel>();
}
