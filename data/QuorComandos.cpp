/*
 * Keeps one query per SQL text for each registered connection, so a repeated statement finds the
 * query it used before. A TComandosPreparados registers itself under the address of its TQuorDB;
 * ComandoSQL looks that address up and returns the kept query or puts the SQL on the caller's own.
 * The registry is shared by all threads under one mutex, which is released before any query is
 * touched.
 */
#include "data/QuorComandos.h"

#include "data/QuorDB.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace {
// Conexões com comandos guardados. Só a thread que é dona de cada conexão a
// usa, mas a tabela é de todas: a trava protege só ela.
QMutex g_trava;
std::map<const TQuorDB*, TComandosPreparados*>& Registro()
{
    static std::map<const TQuorDB*, TComandosPreparados*> r;
    return r;
}
} // namespace

struct TComandosPreparados::TComando {
    QString Sql;
    TQuorQuery Query;
    TComando(const QString& sql, TQuorConexao& conexao) : Sql(sql), Query(conexao) { Query.SetSQL(sql); }
};

TComandosPreparados::TComandosPreparados(TQuorDB& db) : m_db(db)
{
    QMutexLocker trava(&g_trava);
    Registro()[&db] = this;
}

TComandosPreparados::~TComandosPreparados()
{
    {
        QMutexLocker trava(&g_trava);
        auto it = Registro().find(&m_db);
        // Erases only its own entry: a second object on the same db takes over the entry and must
        // stay registered when the first one dies.
        if (it != Registro().end() && it->second == this) Registro().erase(it);
    }
    m_comandos.clear();
}

TQuorQuery& TComandosPreparados::Comando(const QString& sql)
{
    for (const auto& c : m_comandos) {
        if (c->Sql == sql) {
            c->Query.Close();
            return c->Query;
        }
    }
    m_comandos.push_back(std::make_unique<TComando>(sql, m_db.Conexao));
    return m_comandos.back()->Query;
}

TQuorQuery& ComandoSQL(TQuorDB& db, const QString& sql, TQuorQuery& padrao)
{
    TComandosPreparados* comandos = nullptr;
    {
        QMutexLocker trava(&g_trava);
        auto it = Registro().find(&db);
        if (it != Registro().end()) comandos = it->second;
    }
    if (comandos) return comandos->Comando(sql);
    padrao.SetSQL(sql);
    return padrao;
}
