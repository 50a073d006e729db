#include "pos/model.pos_comum.h"

#include "data/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"

namespace PosComum {

QString SemDocumentoFiscalDaVenda(const QString& colunaVenda)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM NF N WHERE N.ID_VENDA = ") + colunaVenda +
           QStringLiteral("\n  AND (N.SITUACAO IN (1, 2) OR EXISTS(SELECT 1 FROM NF_ENVIOS E\n"
                          "    WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4))))");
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
        m_transacao = std::make_unique<TTransacao>(*m_db);
    }
}

TUsoConexao::~TUsoConexao()
{
    // A transação sai antes da conexão que ela usa.
    m_transacao.reset();
    if (m_propria) delete m_db;
}

void TUsoConexao::Confirma()
{
    if (m_transacao) m_transacao->Confirma();
}

void TUsoConexao::Desfaz()
{
    if (m_transacao) m_transacao->Desfaz();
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

QDateTime AgoraDoCaixa()
{
    return NFComum::AgoraNaUFDaEmpresa();
}

QDate HojeDoCaixa()
{
    return AgoraDoCaixa().date();
}

void PoeAgoraDoCaixa(TQuorQuery& q, const QString& data, const QString& hora)
{
    NFComum::PoeAgoraNaUF(q, data, hora);
}

} // namespace PosComum
