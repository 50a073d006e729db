#include "issuing/documento/model.documento_comum.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/FirebirdCliente.h"
#include "issuing/nfe/model.nf_comum.h"

namespace DocumentoComum {

bool RodaCondicional(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase)
{
    try {
        TQuorQuery& q = db.Query;
        q.Open();
        const bool casou = !q.Eof() && !q.Fields(0).IsNull();
        q.Close();
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        NFComum::Falha(db, classe, metodo, linha, frase, e);
    }
}

void PoeSQL(TQuorQuery& q, const QStringList& linhas)
{
    q.ClearSQL();
    for (const QString& l : linhas) q.AddSQL(l);
}

int IdPorChave(const QString& tabela, const QString& chave, const QString& classe, const QString& frase)
{
    const QString c = Tools->LimpaDoc(chave);
    if (c.size() != 44) return 0;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela +
                 QStringLiteral(" WHERE CHAVE = :CHAVE ORDER BY ID"));
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        q.Open();
        return q.Eof() ? 0 : q.Fields(0).AsInteger();
    } catch (const std::exception& e) {
        NFComum::Falha(db, classe, QStringLiteral("idPorChave"), __LINE__, frase, e);
    }
}

QString ColunasCopiaveis(TQuorQuery& q, const QString& tabela, const QString& excluidas)
{
    QString fora = excluidas;
    fora.remove(QLatin1Char(' '));
    fora = QStringLiteral(",") + fora.toUpper() + QStringLiteral(",");
    q.ClearSQL();
    q.AddSQL(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS CAMPO"));
    q.AddSQL(QStringLiteral("FROM RDB$RELATION_FIELDS RF"));
    q.AddSQL(QStringLiteral("  INNER JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE)"));
    q.AddSQL(QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELA"));
    q.AddSQL(QStringLiteral("  AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    q.AddSQL(QStringLiteral("  AND F.RDB$COMPUTED_SOURCE IS NULL"));
    q.AddSQL(QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("TABELA")).SetString(tabela.trimmed().toUpper());
    q.Open();
    QStringList colunas;
    for (; !q.Eof(); q.Next()) {
        const QString nome = q.Fields(0).AsString().trimmed().toUpper();
        if (!fora.contains(QStringLiteral(",") + nome + QStringLiteral(","))) colunas << nome;
    }
    q.Close();
    return colunas.join(QStringLiteral(", "));
}

void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
                 int idAntigo)
{
    if (colunas.trimmed().isEmpty()) return;
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunaPai + QStringLiteral(", ") + colunas +
             QStringLiteral(")"));
    q.AddSQL(QStringLiteral("SELECT :ID_NOVO, ") + colunas);
    q.AddSQL(QStringLiteral("FROM ") + tabela + QStringLiteral(" WHERE ") + colunaPai + QStringLiteral(" = :ID_ANTIGO"));
    q.AddSQL(QStringLiteral("ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID_NOVO")).SetInteger(idNovo);
    q.ParamByName(QStringLiteral("ID_ANTIGO")).SetInteger(idAntigo);
    q.ExecSQL();
}

int CopiaLinha(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
               int idLinha)
{
    if (colunas.trimmed().isEmpty()) return 0;
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunaPai + QStringLiteral(", ") + colunas +
             QStringLiteral(")"));
    q.AddSQL(QStringLiteral("SELECT :ID_NOVO, ") + colunas);
    q.AddSQL(QStringLiteral("FROM ") + tabela + QStringLiteral(" WHERE ID = :ID_LINHA"));
    q.AddSQL(QStringLiteral("RETURNING ID"));
    q.ParamByName(QStringLiteral("ID_NOVO")).SetInteger(idNovo);
    q.ParamByName(QStringLiteral("ID_LINHA")).SetInteger(idLinha);
    q.Open();
    const int id = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

} // namespace DocumentoComum
