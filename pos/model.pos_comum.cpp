#include "pos/model.pos_comum.h"

#include "app/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"

namespace PosComum {

void Lanca(const QString& classe, const QString& metodo, int linha, const QString& frase, const QString& erro)
{
    throw EQuor(Local(classe, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") +
                erro);
}

void Desfaz(TQuorDB& db)
{
    try {
        if (db.Conexao.InTransaction()) db.Conexao.Rollback();
    } catch (...) {
    }
}

QString FormataValor(Currency valor, int casas, bool milhar)
{
    if (casas < 0) casas = 0;
    if (casas > 4) casas = 4;
    QString texto = valor.ParaTextoFixo(casas, QLatin1Char(','));
    if (!milhar) return texto;
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    if (negativo) texto.remove(0, 1);
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    QString inteiro = virgula < 0 ? texto : texto.left(virgula);
    const QString resto = virgula < 0 ? QString() : texto.mid(virgula);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + resto;
}

Currency ArredondaPar(Currency valor, int casas)
{
    if (casas >= 4) return valor;
    if (casas < 0) casas = 0;
    int64_t passo = 1;
    for (int i = casas; i < 4; ++i) passo *= 10;
    const int64_t bruto = valor.Bruto();
    int64_t q = bruto / passo;
    int64_t r = bruto % passo;
    if (r < 0) r = -r;
    const int64_t metade = passo / 2;
    if (r > metade || (r == metade && (q % 2 != 0))) q += bruto < 0 ? -1 : 1;
    return Currency::DeBruto(q * passo);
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
