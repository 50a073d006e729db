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

} // namespace DocumentoComum
