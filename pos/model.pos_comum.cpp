#include "pos/model.pos_comum.h"

#include "data/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"

namespace PosComum {

QString SemDocumentoFiscalDaVenda(const QString& colunaVenda)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM NF N WHERE N.ID_VENDA = ") + colunaVenda +
           QStringLiteral("\n  AND (N.SITUACAO IN (1, 2, 7) OR EXISTS(SELECT 1 FROM NF_ENVIOS E\n"
                          "    WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4))))");
}

QString TCaixaFechado::Texto() const
{
    QString r = QStringLiteral("caixa nº %1 (PDV %2), FECHADO").arg(ID).arg(PDV);
    if (Data.isValid()) r += QStringLiteral(" em ") + Data.toString(QStringLiteral("dd/MM/yyyy"));
    if (Hora.isValid()) r += QStringLiteral(" às ") + Hora.toString(QStringLiteral("HH:mm"));
    return r;
}

namespace {

TCaixaFechado LeCaixaFechado(TQuorQuery& q)
{
    TCaixaFechado c;
    q.Open();
    if (!q.IsEmpty()) {
        c.ID = q.Fields(0).AsInteger();
        c.PDV = q.Fields(1).AsInteger();
        if (!q.Fields(2).IsNull()) c.Data = q.Fields(2).AsDate();
        if (!q.Fields(3).IsNull()) c.Hora = q.Fields(3).AsTime();
    }
    q.Close();
    return c;
}

} // namespace

TCaixaFechado CaixaFechadoDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id)
{
    // Nome da tabela: constante daqui, nunca texto de fora.
    const QString nome = tabela == TLinhaDoCaixa::Pagamento ? QStringLiteral("PAGAMENTOS")
                         : tabela == TLinhaDoCaixa::Sangria ? QStringLiteral("SANGRIAS")
                                                            : QStringLiteral("DESPESAS");
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT A.ID, A.PDV, A.DATA_FECHAMENTO, A.HORA_FECHAMENTO FROM %1 L\n"
                                              "JOIN ABERTURAS_CAIXAS A ON A.ID = L.ID_ABERTURA_CAIXA\n"
                                              "WHERE L.ID = :ID AND A.ABERTO IS NOT TRUE")
                                   .arg(nome),
                               db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    return LeCaixaFechado(q);
}

TCaixaFechado CaixaFechadoDaVenda(TQuorDB& db, int idVenda)
{
    TQuorQuery& q = ComandoSQL(
        db,
        QStringLiteral("SELECT FIRST 1 A.ID, A.PDV, A.DATA_FECHAMENTO, A.HORA_FECHAMENTO FROM ABERTURAS_CAIXAS A\n"
                       "WHERE A.ABERTO IS NOT TRUE\n"
                       "  AND (A.ID = (SELECT V.ID_ABERTURA_CAIXA FROM VENDAS V WHERE V.ID = :ID)\n"
                       "    OR A.ID IN (SELECT P.ID_ABERTURA_CAIXA FROM PAGAMENTOS P\n"
                       "                WHERE P.ID_VENDA = :ID_P AND P.ATIVO = TRUE))\n"
                       "ORDER BY A.ID"),
        db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.ParamByName(QStringLiteral("ID_P")).SetInteger(idVenda);
    return LeCaixaFechado(q);
}

QString NoCaixaAberto(const QString& colunaCaixa)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM ABERTURAS_CAIXAS AF WHERE AF.ID = ") + colunaCaixa +
           QStringLiteral(" AND AF.ABERTO IS NOT TRUE)");
}

QString VendaSemCaixaFechado(const QString& colunaVenda)
{
    return QStringLiteral("NOT EXISTS(SELECT 1 FROM VENDAS VF JOIN ABERTURAS_CAIXAS AF ON AF.ID = VF.ID_ABERTURA_CAIXA\n"
                          "    WHERE VF.ID = ") +
           colunaVenda +
           QStringLiteral(" AND AF.ABERTO IS NOT TRUE)\n"
                          "  AND NOT EXISTS(SELECT 1 FROM PAGAMENTOS PF JOIN ABERTURAS_CAIXAS AF ON AF.ID = PF.ID_ABERTURA_CAIXA\n"
                          "    WHERE PF.ID_VENDA = ") +
           colunaVenda + QStringLiteral(" AND PF.ATIVO = TRUE AND AF.ABERTO IS NOT TRUE)");
}

namespace {

// Busca com trava: cada linha lida fica presa até o fim da transação.
int TravaCaixas(TQuorQuery& q)
{
    q.Open();
    int travados = 0;
    for (q.First(); !q.Eof(); q.Next()) ++travados;
    q.Close();
    return travados;
}

} // namespace

bool TravaCaixaAberto(TQuorDB& db, int idCaixa)
{
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT A.ID FROM ABERTURAS_CAIXAS A\n"
                                              "WHERE A.ID = :ID AND A.ABERTO = TRUE\n"
                                              "WITH LOCK"),
                               db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idCaixa);
    return TravaCaixas(q) > 0;
}

void TravaCaixaDaLinha(TQuorDB& db, TLinhaDoCaixa tabela, int id)
{
    // Nome da tabela: constante daqui, nunca texto de fora.
    const QString nome = tabela == TLinhaDoCaixa::Pagamento ? QStringLiteral("PAGAMENTOS")
                         : tabela == TLinhaDoCaixa::Sangria ? QStringLiteral("SANGRIAS")
                                                            : QStringLiteral("DESPESAS");
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT A.ID FROM ABERTURAS_CAIXAS A\n"
                                              "WHERE A.ABERTO = TRUE\n"
                                              "  AND A.ID = (SELECT L.ID_ABERTURA_CAIXA FROM %1 L WHERE L.ID = :ID)\n"
                                              "WITH LOCK")
                                   .arg(nome),
                               db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    TravaCaixas(q);
}

void TravaCaixasDaVenda(TQuorDB& db, int idVenda)
{
    TQuorQuery& q = ComandoSQL(
        db,
        QStringLiteral("SELECT A.ID FROM ABERTURAS_CAIXAS A\n"
                       "WHERE A.ABERTO = TRUE\n"
                       "  AND (A.ID = (SELECT V.ID_ABERTURA_CAIXA FROM VENDAS V WHERE V.ID = :ID)\n"
                       "    OR A.ID IN (SELECT P.ID_ABERTURA_CAIXA FROM PAGAMENTOS P WHERE P.ID_VENDA = :ID_P))\n"
                       "WITH LOCK"),
        db.Query2);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
    q.ParamByName(QStringLiteral("ID_P")).SetInteger(idVenda);
    TravaCaixas(q);
}

bool RepeteNoConflito(TQuorDB* emprestada, const std::function<bool()>& operacao)
{
    TEsperaConflito espera;
    for (;;) {
        try {
            return operacao();
        } catch (const std::exception& e) {
            if (emprestada || !espera.TentaDeNovo(e)) throw;
        }
        espera.Pausa();
    }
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
