/*
 * Keeps the table that ties an in-state tax rule to its two out-of-state counterparts, and
 * translates a rule id into the one a given sale scenario needs. The three ids of a row act as a
 * group: salvar checks them against the other rows before writing, and resolve depends on that
 * check to find a single row from whichever id it receives. Each method opens its own TQuorDB and
 * transaction once its arguments pass, so no state is shared between calls. Database failures go
 * to LancaErroMetodo with a message for the user.
 */
#include "masterdata/model.trib_inter.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>
#include <QStringList>

namespace {

const QString ClasseTribInterModel = QStringLiteral("TTribInterModel");

class TTribInterModel final : public ITribInterModel {
public:
    void get(QStandardItemModel& dados) override
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            // Declared after db, so it is destroyed before the connection it works on; keep this
            // order.
            TTransacao transacao(db);
            // The LEFT JOINs keep a set in the list even when one of its TRIB rows is gone; that
            // description then comes back null.
            q.SetSQL(QStringList{QStringLiteral("SELECT T.ID_TRIB_INTERNO, T.ID_TRIB_FINAL, T.ID_TRIB_REVENDA,"),
                                 QStringLiteral("       I.DESCR AS DESCR_INTERNO, F.DESCR AS DESCR_FINAL, R.DESCR AS DESCR_REVENDA"),
                                 QStringLiteral("FROM TRIB_INTER T"),
                                 QStringLiteral("  LEFT JOIN TRIB I ON I.ID = T.ID_TRIB_INTERNO"),
                                 QStringLiteral("  LEFT JOIN TRIB F ON F.ID = T.ID_TRIB_FINAL"),
                                 QStringLiteral("  LEFT JOIN TRIB R ON R.ID = T.ID_TRIB_REVENDA"),
                                 QStringLiteral("ORDER BY I.DESCR")}
                         .join(QLatin1Char('\n')));
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
            q.Close();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseTribInterModel, QStringLiteral("get"), __LINE__,
                            QStringLiteral("Erro ao listar as tributações interestaduais!"), TextoErro(e));
        }
    }

    // Refuses incomplete sets, then looks for a clash with other sets, and writes last, with the
    // check and the write in one transaction. The row is keyed by interno: with (5, 8, 9) stored,
    // saving (5, 8, 10) replaces it, while saving (6, 8, 9) is refused because 8 and 9 belong to
    // the set of 5.
    bool salvar(int interno, int final, int revenda) override
    {
        // Returns false so that a refusal fits in one return statement. The line comes in as an
        // argument because __LINE__ inside the lambda would give the lambda's own position.
        auto aviso = [](int linha, const QString& texto) {
            Tools->Aviso(Local(ClasseTribInterModel, QStringLiteral("salvar"), linha), texto);
            return false;
        };
        if (interno < 1) return aviso(__LINE__, QStringLiteral("Selecione a tributação interna da regra!"));
        if (final < 1 || revenda < 1)
            return aviso(__LINE__, QStringLiteral("Selecione as duas tributações interestaduais da regra "
                                                  "(consumidor final e revenda)!"));
        TQuorDB db;
        TQuorQuery& q = db.Query;
        QString outra;
        try {
            TTransacao transacao(db);
            // Each column is tested against all three ids, since a rule may sit in a different
            // role elsewhere. Saving (5, 8, 9) while (2, 5, 7) exists clashes through
            // ID_TRIB_FINAL = 5. The row of the same interno is left out, otherwise a set could
            // not be edited.
            q.SetSQL(QStringList{QStringLiteral("SELECT FIRST 1 COALESCE(I.DESCR, '(tributação apagada)') AS DESCR"),
                                 QStringLiteral("FROM TRIB_INTER T"),
                                 QStringLiteral("  LEFT JOIN TRIB I ON I.ID = T.ID_TRIB_INTERNO"),
                                 QStringLiteral("WHERE T.ID_TRIB_INTERNO <> :ATUAL"),
                                 QStringLiteral("  AND (T.ID_TRIB_INTERNO IN (:A1, :A2, :A3)"),
                                 QStringLiteral("    OR T.ID_TRIB_FINAL   IN (:B1, :B2, :B3)"),
                                 QStringLiteral("    OR T.ID_TRIB_REVENDA IN (:C1, :C2, :C3))")}
                         .join(QLatin1Char('\n')));
            q.ParamByName(QStringLiteral("ATUAL")).SetInteger(interno);
            // The letter picks the column and the digit picks the id, filling A1 to C3 with the
            // same three values per column.
            for (const QString& p : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
                q.ParamByName(p + QLatin1Char('1')).SetInteger(interno);
                q.ParamByName(p + QLatin1Char('2')).SetInteger(final);
                q.ParamByName(p + QLatin1Char('3')).SetInteger(revenda);
            }
            q.Open();
            const bool conflito = !q.IsEmpty();
            // Copied before Close because the warning below is built after the query is closed.
            if (conflito) outra = q.Fields(0).AsString();
            q.Close();
            if (conflito) {
                transacao.Desfaz();
                return aviso(__LINE__, QStringList{QStringLiteral("Uma das três tributações escolhidas já participa da regra de:"),
                                                   QString(), outra, QString(),
                                                   QStringLiteral("Cada tributação só pode aparecer em UMA regra — senão o caminho de volta"),
                                                   QStringLiteral("(de fora do estado para dentro) não saberia a qual regra pertence.")}
                                           .join(QuebraMensagem));
            }
            // MATCHING makes the row with this interno be updated when it exists and inserted when
            // it doesn't.
            q.SetSQL(QStringList{QStringLiteral("UPDATE OR INSERT INTO TRIB_INTER"),
                                 QStringLiteral("  (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA)"),
                                 QStringLiteral("VALUES"),
                                 QStringLiteral("  (:ID_TRIB_INTERNO, :ID_TRIB_FINAL, :ID_TRIB_REVENDA)"),
                                 QStringLiteral("MATCHING (ID_TRIB_INTERNO)")}
                         .join(QLatin1Char('\n')));
            q.ParamByName(QStringLiteral("ID_TRIB_INTERNO")).SetInteger(interno);
            q.ParamByName(QStringLiteral("ID_TRIB_FINAL")).SetInteger(final);
            q.ParamByName(QStringLiteral("ID_TRIB_REVENDA")).SetInteger(revenda);
            q.ExecSQL();
            transacao.Confirma();
            return true;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseTribInterModel, QStringLiteral("salvar"), __LINE__,
                            QStringLiteral("Erro ao gravar a tributação interestadual!"), TextoErro(e));
        }
    }

    // True means the delete ran and was committed; an interno without a set also gives true.
    bool remove(int interno) override
    {
        if (interno < 1) return false;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        try {
            TTransacao transacao(db);
            q.SetSQL(QStringLiteral("DELETE FROM TRIB_INTER WHERE ID_TRIB_INTERNO = :ID_TRIB_INTERNO"));
            q.ParamByName(QStringLiteral("ID_TRIB_INTERNO")).SetInteger(interno);
            q.ExecSQL();
            transacao.Confirma();
            return true;
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseTribInterModel, QStringLiteral("remove"), __LINE__,
                            QStringLiteral("Erro ao excluir a tributação interestadual!"), TextoErro(e));
        }
    }

    // Searches the id in all three columns and returns the column of the scenario, so it works in
    // both directions. With the set (5, 8, 9), resolve(5, 3) gives 9 and resolve(8, 1) gives 5.
    // Scenario 0 or an id below 1 comes back unchanged without touching the database.
    int resolve(int id, int cenario) override
    {
        if (id < 1 || cenario == 0) return id;
        TQuorDB db;
        TQuorQuery& q = db.Query;
        // Starting from id covers both a rule without a set and a scenario outside 1 to 3.
        int r = id;
        try {
            TTransacao transacao(db);
            q.SetSQL(QStringList{QStringLiteral("SELECT FIRST 1 ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA"),
                                 QStringLiteral("FROM TRIB_INTER"),
                                 QStringLiteral("WHERE ID_TRIB_INTERNO = :ID1 OR ID_TRIB_FINAL = :ID2 OR ID_TRIB_REVENDA = :ID3"),
                                 QStringLiteral("ORDER BY ID_TRIB_INTERNO")}
                         .join(QLatin1Char('\n')));
            q.ParamByName(QStringLiteral("ID1")).SetInteger(id);
            q.ParamByName(QStringLiteral("ID2")).SetInteger(id);
            q.ParamByName(QStringLiteral("ID3")).SetInteger(id);
            q.Open();
            if (!q.IsEmpty()) {
                switch (cenario) {
                case 1: r = q.Fields(0).AsInteger(); break;
                case 2: r = q.Fields(1).AsInteger(); break;
                case 3: r = q.Fields(2).AsInteger(); break;
                default: break;
                }
            }
            q.Close();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseTribInterModel, QStringLiteral("resolve"), __LINE__,
                            QStringLiteral("Erro ao resolver a tributação do cenário!"), TextoErro(e));
        }
        // A column without a positive id falls back to the rule that was asked for.
        return r < 1 ? id : r;
    }
};

} // namespace

std::shared_ptr<ITribInterModel> NovoTribInterModel()
{
    return NovaInstancia<ITribInterModel, TTribInterModel>();
}
