/*
 * Keeps the lifecycle of a substituted NFC-e in NF_SUBSTITUICOES, where SITUACAO 0 means still
 * waiting. A row is born in the transaction the caller lends, together with the substitute note,
 * and is later listed and closed by functions that each open their own connection. The waiting
 * state is the only link between these steps: the queries filter on it, and closing a row requires
 * it, so a row is closed once. Both writes to NF go through the possession condition, and their
 * RETURNING tells whether the note was really reached.
 */
#include "issuing/nfe/model.nf_substituicao.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/model.nf_envio.h"

using namespace NFComum;

namespace {

const QString ClasseNFSubstituicao = QStringLiteral("TNFSubstituicaoModel");

// Motivo cortado no tamanho da coluna.
QString Motivo(const QString& texto)
{
    // Trimming comes before the cut, so outer blanks don't use up the limit: 3 leading spaces plus
    // 1000 characters keep all 1000.
    return texto.trimmed().left(1000);
}

} // namespace

// Runs on the caller's db and neither commits nor undoes. TNFVendaModel::Gera calls it after
// inserting the substitute, already linked to the sale, so on false the caller must undo the
// transaction or that new note would stay behind.
bool RegistraSubstituicaoNaTransacao(TQuorDB& db, int idNF, int idSubstituta, int numeroSubstituta, int idVenda)
{
    TQuorQuery& q = db.Query;
    // Só a nota ainda ligada à venda e sem desfecho (transmitindo ou
    // rejeitada, com a versão enviada aguardando a consulta), e dentro da
    // posse deste processo: a que outra estação tomou segue com ela.
    q.SetSQL(QStringLiteral("UPDATE NF SET ID_VENDA = NULL, XMOTIVO = :XMOTIVO WHERE ID = :ID AND ID_VENDA = :VENDA "
                            "AND SITUACAO IN (1, 3)") +
             DentroDaPosseNF() + QStringLiteral(" RETURNING ID"));
    // The POSSE parameter isn't in the text above: it comes with the condition DentroDaPosseNF()
    // appends.
    q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
    q.ParamByName(QStringLiteral("XMOTIVO"))
        .SetString(Motivo(QStringLiteral("Substituída na venda %1 pela NFC-e nº %2 (contingência): sem desfecho da "
                                         "SEFAZ no prazo do caixa. A consulta decide entre o cancelamento por "
                                         "substituição e a inutilização do número.")
                              .arg(idVenda)
                              .arg(numeroSubstituta)));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("VENDA")).SetInteger(idVenda);
    q.Open();
    // The UPDATE reports its match through RETURNING: no row, or a row with a null ID, means that
    // no note met the conditions. A second call for the same note ends here too, since ID_VENDA is
    // already null.
    const bool casou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (!casou) return false;
    // The 0 is ssAguardando; from the caller's commit on, the note counts as pending for the
    // functions below.
    q.SetSQL(QStringLiteral("INSERT INTO NF_SUBSTITUICOES (ID_NF, ID_NF_SUBSTITUTA, ID_VENDA, REGISTRO, SITUACAO) "
                            "VALUES (:ID_NF, :ID_SUBSTITUTA, :ID_VENDA, CURRENT_TIMESTAMP, 0)"));
    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("ID_SUBSTITUTA")).SetInteger(idSubstituta);
    q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
    q.ExecSQL();
    return true;
}

bool NFSubstituidaPendente(int idNF, int& numeroSubstituta)
{
    numeroSubstituta = 0;
    if (idNF <= 0) return false;
    TQuorDB db;
    try {
        // With more than one waiting row, the oldest gives the number. The LEFT JOIN keeps the row
        // even without the substitute in NF, so the answer depends on the substitution and not on
        // that note.
        db.Query.SetSQL(QStringLiteral("SELECT FIRST 1 N.NNF FROM NF_SUBSTITUICOES S LEFT JOIN NF N ON N.ID = "
                                       "S.ID_NF_SUBSTITUTA WHERE S.ID_NF = :ID AND S.SITUACAO = 0 ORDER BY S.ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        db.Query.Open();
        const bool pendente = !db.Query.Eof();
        if (pendente) numeroSubstituta = db.Query.Fields(0).AsInteger();
        db.Query.Close();
        db.Conexao.Commit();
        return pendente;
    } catch (const std::exception& e) {
        // No return follows, so this relies on Falha leaving by exception.
        Falha(db, ClasseNFSubstituicao, QStringLiteral("NFSubstituidaPendente"), __LINE__,
              QStringLiteral("Erro ao ler a substituição da NF!"), e);
    }
}

QString TextoNFSubstituida(int numeroSubstituta)
{
    return QStringLiteral("Esta NFC-e foi substituída na venda pela nº %1, emitida em contingência: ela não vai mais "
                          "à SEFAZ. O programa a consulta sozinho e, se ela tiver sido autorizada, a cancela por "
                          "substituição; se não, inutiliza o número.")
        .arg(numeroSubstituta);
}

std::vector<TSubstituicaoNF> SubstituicoesPendentes()
{
    std::vector<TSubstituicaoNF> lista;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        // The substituted note must exist (INNER JOIN), while a substitution whose substitute is
        // gone is still listed. Signed versions are counted in a subquery because a join with
        // NF_ENVIOS would repeat the substitution: 3 versions would give 3 rows.
        q.SetSQL(QStringLiteral(
            "SELECT S.ID, S.ID_NF, A.NNF, S.ID_NF_SUBSTITUTA, B.NNF AS NNF_B, B.CHAVE AS CHAVE_B, B.SITUACAO AS "
            "SITUACAO_B, CAST((SELECT COUNT(*) FROM NF_ENVIOS E WHERE E.ID_NF = B.ID) AS INTEGER) AS ASSINADAS_B "
            "FROM NF_SUBSTITUICOES S INNER JOIN NF A ON A.ID = S.ID_NF LEFT JOIN NF B ON B.ID = S.ID_NF_SUBSTITUTA "
            "WHERE S.SITUACAO = 0 ORDER BY S.ID"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TSubstituicaoNF s;
            s.ID = q.FieldByName(QStringLiteral("ID")).AsInteger();
            s.IDNF = q.FieldByName(QStringLiteral("ID_NF")).AsInteger();
            s.NNF = q.FieldByName(QStringLiteral("NNF")).AsInteger();
            s.IDSubstituta = q.FieldByName(QStringLiteral("ID_NF_SUBSTITUTA")).AsInteger();
            s.NNFSubstituta = q.FieldByName(QStringLiteral("NNF_B")).AsInteger();
            s.ChaveSubstituta = q.FieldByName(QStringLiteral("CHAVE_B")).AsString().trimmed();
            s.SituacaoSubstituta = q.FieldByName(QStringLiteral("SITUACAO_B")).AsInteger();
            // One row in NF_ENVIOS is enough: a count of 0 gives false, 2 gives true.
            s.SubstitutaAssinada = q.FieldByName(QStringLiteral("ASSINADAS_B")).AsInteger() > 0;
            lista.push_back(s);
        }
        q.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFSubstituicao, QStringLiteral("SubstituicoesPendentes"), __LINE__,
              QStringLiteral("Erro ao ler as NFC-e substituídas no caixa!"), e);
    }
    return lista;
}

// Closes the substitution and writes the reason on the note in one transaction, so neither is
// saved without the other. situacao must not be 0, or the row would go on matching the waiting
// filter.
bool ConcluiSubstituicao(int idSubstituicao, int situacao, const QString& xMotivo)
{
    if (idSubstituicao <= 0) return false;
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // The SITUACAO = 0 condition decides between two rounds closing the same row: the later
        // one matches nothing and gets false. RETURNING brings the note's ID without another read.
        q.SetSQL(QStringLiteral("UPDATE NF_SUBSTITUICOES SET SITUACAO = :SITUACAO, XMOTIVO = :XMOTIVO WHERE ID = :ID "
                                "AND SITUACAO = 0 RETURNING ID_NF"));
        q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(situacao);
        q.ParamByName(QStringLiteral("XMOTIVO")).SetString(Motivo(xMotivo));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idSubstituicao);
        q.Open();
        const int idNF = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        if (idNF <= 0) return false;
        // O desfecho aparece na lista de NF, na linha da primeira, gravado
        // dentro da posse: a nota que outra operação envia agora não recebe
        // nada por cima, e a substituição segue pendente para a próxima rodada.
        q.SetSQL(QStringLiteral("UPDATE NF SET XMOTIVO = :XMOTIVO WHERE ID = :ID") + DentroDaPosseNF() +
                 QStringLiteral(" RETURNING ID"));
        q.ParamByName(QStringLiteral("XMOTIVO")).SetString(Motivo(xMotivo));
        q.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
        q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDestaEstacao());
        q.Open();
        const bool gravou = !q.Eof() && !q.Fields(0).IsNull();
        q.Close();
        if (!gravou) {
            // The substitution was already marked as closed above; undoing puts it back to 0, so
            // SubstituicoesPendentes lists it again.
            transacao.Desfaz();
            return false;
        }
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFSubstituicao, QStringLiteral("ConcluiSubstituicao"), __LINE__,
              QStringLiteral("Erro ao gravar o desfecho da NFC-e substituída!"), e);
    }
}
