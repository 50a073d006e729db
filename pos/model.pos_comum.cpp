#include "pos/model.pos_comum.h"

#include "app/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"

namespace PosComum {

void Desfaz(TQuorDB& db)
{
    DesfazTransacao(db);
}

void AjustaEstoque(TQuorDB& db, int idProduto, Currency delta)
{
    TQuorQuery& q = ComandoSQL(db, QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :DELTA WHERE ID = :ID"), db.Query2);
    q.ParamByName(QStringLiteral("DELTA")).SetCurrency(delta);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idProduto);
    q.ExecSQLRelativo();
    q.Close();
}

TUsoConexao::TUsoConexao(TQuorDB* externa)
{
    if (externa) {
        m_db = externa;
    } else {
        m_db = new TQuorDB();
        m_propria = true;
    }
}

TUsoConexao::~TUsoConexao()
{
    if (m_propria) delete m_db;
}

void TUsoConexao::Confirma()
{
    if (m_propria) m_db->Conexao.Commit();
}

void TUsoConexao::Desfaz()
{
    if (m_propria) PosComum::Desfaz(*m_db);
}

int CaixaAbertoDoPDV(TQuorDB& db, int pdv)
{
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT FIRST 1 ID FROM ABERTURAS_CAIXAS\n"
                                              "WHERE ABERTO = TRUE AND PDV = :PDV\n"
                                              "ORDER BY ID DESC"),
                               db.Query);
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    q.Open();
    const int id = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("ID")).AsInteger();
    q.Close();
    return id;
}

std::optional<Currency> LeValor(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.startsWith(QStringLiteral("R$"))) t = t.mid(2).trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        return Currency::DeTexto(t, QLatin1Char(','));
    }
    return Currency::DeTexto(t, QLatin1Char('.'));
}

} // namespace PosComum
