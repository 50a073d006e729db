/*
 * Lists active products by NCM and CEST or by tax rule, and moves many products to another rule at
 * once. Both listings share one set of columns and copy their rows into the caller's model. The
 * bulk change filters the IDs, updates them in batches inside a single transaction and confirms
 * once at the end. No state is kept between calls, so the methods can be called in any order.
 */
#include "masterdata/model.produto_trib.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>
#include <QString>
#include <QStringList>

namespace {

const QString ClasseProdutoModelTrib = QStringLiteral("TProdutoModel");

// Common start of both listings; each method appends its own WHERE and ORDER BY and joins the
// pieces with line breaks, so no piece needs a trailing space. The inner JOIN leaves out products
// whose ID_TRIB matches no row in TRIB.
const QStringList Colunas{QStringLiteral("SELECT P.ID, P.CPROD, P.XPROD, P.NCM, P.CEST, T.DESCR AS TRIBUTACAO"),
                          QStringLiteral("FROM PRODUTOS P"), QStringLiteral("JOIN TRIB T ON (T.ID = P.ID_TRIB)")};

class TProdutoTribModel final : public IProdutoTribModel {
public:
    void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest) override
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // COALESCE turns a NULL column into empty text, because in SQL a comparison with NULL
            // is never true and those products could not be found by an empty code.
            q.SetSQL((Colunas + QStringList{QStringLiteral("WHERE P.ATIVO = TRUE"),
                                            QStringLiteral("AND COALESCE(P.NCM, '') = :NCM"),
                                            QStringLiteral("AND COALESCE(P.CEST, '') = :CEST"),
                                            QStringLiteral("ORDER BY P.XPROD")})
                         .join(QLatin1Char('\n')));
            q.ParamByName(QStringLiteral("NCM")).SetString(ncm);
            q.ParamByName(QStringLiteral("CEST")).SetString(cest);
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
            q.Close();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseProdutoModelTrib, QStringLiteral("getPorNCMCest"), __LINE__,
                            QStringLiteral("Erro ao buscar produtos por NCM e CEST!"), TextoErro(e));
        }
    }

    void getPorTrib(QStandardItemModel& dados, int idTrib) override
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            q.SetSQL((Colunas + QStringList{QStringLiteral("WHERE P.ATIVO = TRUE AND P.ID_TRIB = :ID_TRIB"),
                                            QStringLiteral("ORDER BY P.XPROD")})
                         .join(QLatin1Char('\n')));
            q.ParamByName(QStringLiteral("ID_TRIB")).SetInteger(idTrib);
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
            q.Close();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseProdutoModelTrib, QStringLiteral("getPorTrib"), __LINE__,
                            QStringLiteral("Erro ao buscar produtos pela tributação!"), TextoErro(e));
        }
    }

    int AtribuiTrib(const QList<int>& ids, int idTrib) override
    {
        // IDs below 1 are dropped without a warning. A repeated ID stays in the list and counts
        // each time in the result.
        QStringList validos;
        for (int id : ids)
            if (id >= 1) validos << QString::number(id); // só inteiros entram no IN (...)
        if (validos.isEmpty() || idTrib < 1) return 0;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            // With 1200 valid IDs, inicio takes 0, 500 and 1000, giving commands of 500, 500 and
            // 200 IDs; mid() stops at the end of the list by itself.
            for (int inicio = 0; inicio < validos.size(); inicio += IDsPorComandoTrib) {
                q.SetSQL(QStringList{QStringLiteral("UPDATE PRODUTOS SET ID_TRIB = :ID_TRIB,"),
                                     QStringLiteral("DATA_ALTERACAO = CURRENT_DATE, HORA_ALTERACAO = CURRENT_TIME,"),
                                     QStringLiteral("VERSAO = VERSAO + 1"),
                                     QStringLiteral("WHERE ID IN (") +
                                         validos.mid(inicio, IDsPorComandoTrib).join(QStringLiteral(", ")) +
                                         QLatin1Char(')')}
                             .join(QLatin1Char('\n')));
                q.ParamByName(QStringLiteral("ID_TRIB")).SetInteger(idTrib);
                q.ExecSQL();
            }
            // Confirmed only after the last batch, so the products change together or not at all.
            transacao.Confirma();
        } catch (const std::exception& e) {
            // A lock conflict becomes a warning and a 0 result; other errors are raised to the
            // caller.
            if (TQuorDB::ConflitoDeBloqueio(e)) {
                Tools->Aviso(Local(ClasseProdutoModelTrib, QStringLiteral("AtribuiTrib"), __LINE__),
                             QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                                 QuebraMensagem + QStringLiteral("Recarregue o cadastro e salve novamente."));
                return 0;
            }
            LancaErroMetodo(ClasseProdutoModelTrib, QStringLiteral("AtribuiTrib"), __LINE__,
                            QStringLiteral("Erro ao atribuir a tributação aos produtos!"), TextoErro(e));
        }
        // Counts the IDs sent, not the rows changed: an ID with no product is still included.
        return int(validos.size());
    }
};

} // namespace

std::shared_ptr<IProdutoTribModel> NovoProdutoTribModel()
{
    return NovaInstancia<IProdutoTribModel, TProdutoTribModel>();
}
