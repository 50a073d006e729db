/*
 * Keeps the fiscal documents received from SEFAZ in the DFE table and, per distribution service,
 * the last NSU position in DFE_NSU. A row is a note summary (TIPO 1), a complete note (2), a
 * refused document (5) or something else, such as an event. Writing a note goes through the access
 * key: the key is locked, an existing row is looked up, and a complete note takes over the row of
 * its summary. A cancellation belongs to the key and not to one row, so reads and writes both
 * consult it. The methods that reach the database open their own TQuorDB and transaction, and the
 * small helpers run inside the transaction of their caller.
 */
#include "purchases/model.dfe_distribuicao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "purchases/model.entrada_xml.h"

#include <QStandardItemModel>

namespace {

const QString ClasseDFeModel = QStringLiteral("TDFeModel");

// Returns false in every case, so a method that yields bool can warn and leave in one statement.
bool Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseDFeModel, metodo, linha), texto);
    return false;
}

void TextoOuNulo(TParametro& p, const QString& valor)
{
    if (valor.trimmed().isEmpty()) p.Clear();
    else p.SetString(valor);
}

// Zero stands for "not informed" in these columns and is stored as NULL. Readers have to allow for
// that, which is why the queries below wrap such columns in COALESCE.
void InteiroOuNulo(TParametro& p, int valor)
{
    if (valor == 0) p.Clear();
    else p.SetInteger(valor);
}

// Chave de 44 caracteres depois de limpa; vazia quando não tem.
QString Chave44(const QString& chave)
{
    // Only the length is checked; the check digit is not verified. An empty result tells the
    // callers to skip every step that depends on the key.
    const QString c = Tools->LimpaDoc(chave);
    return c.size() == 44 ? c : QString();
}

// O comando com RETURNING achou linha (sem linha o Firebird devolve NULLs).
bool Retornou(const TQuorQuery& q)
{
    // Has to be called before the query is closed, since it reads the returned row. An empty
    // result and a row whose first column is NULL both count as nothing found.
    return !q.IsEmpty() && !q.Fields(0).IsNull();
}

int IdPorNSU(TQuorDB& db, int servico, qint64 nsu)
{
    // Query2 is used so that the caller's main query, db.Query, is left alone. The search covers
    // every TIPO, so a refused document also occupies its NSU. Returns 0 when the NSU is free.
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM DFE WHERE SERVICO = :SERVICO AND NSU = :NSU"));
    q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
    q.ParamByName(QStringLiteral("NSU")).SetInt64(nsu);
    q.Open();
    const int id = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

// A linha de nota (resumo ou completa) da chave.
struct TNotaDaChave {
    // ID 0 means that the key has no note row. TemXML is kept apart from Tipo because a row marked
    // as complete can still lack its XML, and such a row may be filled in later.
    int ID = 0;
    int Tipo = 0;
    bool TemXML = false;
};

const QString OndeNotaDaChave =
    QStringLiteral("WHERE SERVICO = :SERVICO AND CHAVE = :CHAVE AND TIPO IN (1, 2)");

// Finds the note row of a key within one service. Event rows carry the key too, but the TIPO
// filter leaves them out. TIPO DESC puts a complete note (2) ahead of a summary (1) when both
// exist, and the lower ID decides a tie.
TNotaDaChave DocumentoPorChave(TQuorDB& db, int servico, const QString& chave)
{
    TNotaDaChave nota;
    if (chave.isEmpty()) return nota;
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID, TIPO,\n"
                            "  CASE WHEN XML IS NULL THEN 0 ELSE 1 END AS TEM_XML\n"
                            "FROM DFE\n") +
             OndeNotaDaChave + QStringLiteral("\nORDER BY TIPO DESC, ID"));
    q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
    q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    q.Open();
    if (!q.IsEmpty()) {
        nota.ID = q.Fields(0).AsInteger();
        nota.Tipo = q.Fields(1).AsInteger();
        nota.TemXML = q.Fields(2).AsInteger() == 1;
    }
    q.Close();
    return nota;
}

// Gives a note typed in by key an NSU of its own, counting down below zero so that it cannot meet
// a positive NSU from the queue. With a lowest stored NSU of 120, or no rows at all, the result is
// -1; with a lowest of -3 it is -4.
qint64 ProximoNSUManual(TQuorDB& db, int servico)
{
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("SELECT COALESCE(MIN(NSU), 0) AS MENOR FROM DFE WHERE SERVICO = :SERVICO"));
    q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
    q.Open();
    const qint64 menor = q.IsEmpty() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    return menor < 0 ? menor - 1 : -1;
}

// A linha de nota da chave gravada agora segue a situação única da chave:
// cancelada quando o cancelamento já chegou (por outro documento, noutro lote
// ou por outro caminho), qualquer que seja o que este documento diz.
void SegueACanceladaDaChave(TQuorDB& db, const QString& chave)
{
    // Has to run after the note row has been written and inside the same transaction, because it
    // updates rows that already exist. It does not filter by service, so all note rows of the key
    // follow, and those already at 3 are left untouched.
    if (chave.isEmpty()) return;
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("UPDATE DFE SET SITUACAO = 3\n"
                            "WHERE CHAVE = :CHAVE AND TIPO IN (1, 2) AND COALESCE(SITUACAO, 0) <> 3 AND ") +
             EntradaXml::CondicaoChaveCancelada(QStringLiteral("DFE.CHAVE")));
    q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    q.ExecSQL();
    q.Close();
}

// A situação de uma linha de nota como as listas e a importação a leem: a da
// linha, ou cancelada quando a chave foi cancelada.
QString SituacaoDerivada(const QString& alias)
{
    // Builds an SQL expression, not a value: the alias must be that of DFE in the surrounding
    // query. SITUACAO 3 is cancelled. When the column is NULL and the key is not cancelled the
    // result is NULL, so callers that compare it add their own COALESCE.
    return QStringLiteral("CASE WHEN %1.TIPO IN (1, 2) AND (%1.SITUACAO = 3 OR %2) THEN 3 ELSE %1.SITUACAO END")
        .arg(alias, EntradaXml::CondicaoChaveCancelada(alias + QStringLiteral(".CHAVE")));
}

// O documento cancela a nota da chave: o evento de cancelamento (ou o de
// substituição) cujo autor é o emitente da chave, ou a nota que a SEFAZ
// entrega já cancelada. O cancelamento de outro autor não cancela nada.
bool CancelaANota(const TDocumentoDFe& d, const QString& chave)
{
    if (chave.isEmpty()) return false;
    // A note or summary speaks for itself through its Situacao. The checks on event type and
    // author below apply only to the other document types.
    if (d.Tipo == 1 || d.Tipo == 2) return d.Situacao == 3;
    if (d.TpEvento != 110111 && d.TpEvento != 110112) return false;
    const QString autor = Tools->LimpaDoc(d.CNPJEmit);
    // Positions 6 to 19 of the access key hold the issuer's CNPJ. A shorter document, such as an
    // 11-digit CPF, is padded on the left before comparing: 12345678901 becomes 00012345678901. An
    // empty author or one longer than 14 characters does not cancel.
    return !autor.isEmpty() && autor.size() <= 14 && autor.rightJustified(14, QLatin1Char('0')) == chave.mid(6, 14);
}

// Parâmetros de um documento comuns à inclusão e à troca do resumo pela nota.
void PoeDocumento(TQuorQuery& q, const TDocumentoDFe& d)
{
    // The query must already contain all of these parameter names. The key, the service, the NSU
    // and the TIPO are not set here, since the insert and the update treat them differently. VNF
    // and TPNF are written even when zero; the optional texts and numbers become NULL.
    InteiroOuNulo(q.ParamByName(QStringLiteral("MODELO")), d.Modelo);
    TextoOuNulo(q.ParamByName(QStringLiteral("CNPJ_EMIT")), Tools->LimpaDoc(d.CNPJEmit).left(14));
    TextoOuNulo(q.ParamByName(QStringLiteral("IE_EMIT")), Tools->SoNumeros(d.IEEmit, true).left(20));
    TextoOuNulo(q.ParamByName(QStringLiteral("RAZAO_EMIT")), Tools->LimpaTexto(d.RazaoEmit, true, 60));
    // An invalid date is stored as NULL, and the list then falls back to the date on which the row
    // was registered.
    if (d.DataEmissao.isValid()) q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDateTime(d.DataEmissao);
    else q.ParamByName(QStringLiteral("DATA_EMISSAO")).Clear();
    q.ParamByName(QStringLiteral("VNF")).SetCurrency(d.VNF);
    TextoOuNulo(q.ParamByName(QStringLiteral("NPROT")), Tools->SoNumeros(d.NProt, true).left(60));
    InteiroOuNulo(q.ParamByName(QStringLiteral("SITUACAO")), d.Situacao);
    q.ParamByName(QStringLiteral("TPNF")).SetInteger(d.TpNF);
    TextoOuNulo(q.ParamByName(QStringLiteral("XML")), d.XML);
}

} // namespace

// Holds no data of its own, so one instance can serve calls in any order; what ties the calls
// together is the rows in the database. adiciona and promoveRecusado share grava, which decides
// between inserting, replacing and ignoring a document.
class TDFeModel final : public IDFeModel {
public:
    void limpa(TDocumentoDFe& documento) override { documento = TDocumentoDFe(); }
    bool adiciona(int servico, const TDocumentoDFe& documento) override { return grava(servico, documento, false); }
    bool adicionaRecusado(int servico, qint64 nsu, const QString& motivo, const QString& docZip) override;
    QList<TRecusadoDFe> recusados(int servico) override;
    // Turns a refused document into a real one once it can be read. It needs a positive NSU,
    // because the refused row is found by service and NSU; manual entries have negative ones.
    bool promoveRecusado(int servico, const TDocumentoDFe& documento) override
    {
        return documento.NSU > 0 && grava(servico, documento, true);
    }
    int adicionaPorChave(const QString& chave, bool& jaExistia) override;
    bool gravaCompleta(const QString& chave, const QString& xml) override;
    bool marcaManifestacao(int id, int manifestacao, const QString& xMotivo, int cStat, const QString& nProt,
                           const QDateTime& data) override;
    bool vinculaEntrada(int id, int idEntrada) override;
    bool busca(int id, TDocumentoDFe& documento) override;
    bool temCompleta(const QString& chave) override;
    int naoManifestados() override;
    void get(QStandardItemModel& dados, int filtro, const QDate& dataInicial, const QDate& dataFinal,
             const QString& busca) override;
    QString xml(int id) override;
    bool excluir(int id) override;
    void lerNSU(int servico, qint64& ultNSU, qint64& maxNSU, QDateTime& dataHoraConsulta, int& cStatUltima) override;
    void gravaNSU(int servico, int cStat, qint64 ultNSU, qint64 maxNSU) override;

private:
    // A gravação de adiciona; no lugar do recusado do mesmo NSU (que sai na
    // mesma transação) quando troca é true.
    bool grava(int servico, const TDocumentoDFe& documento, bool troca);
};

// Stores one document and returns true when it changed something: a row was inserted, a summary
// was replaced, or a cancellation was recorded for the key. False means that there was nothing to
// do, for example because the NSU is already stored. The whole sequence sits in a loop because a
// conflict with another station on the same key makes every earlier read outdated.
bool TDFeModel::grava(int servico, const TDocumentoDFe& documento, bool troca)
{
    if (servico <= 0) return Aviso(QStringLiteral("adiciona"), __LINE__, QStringLiteral("Informe o serviço de distribuição!"));
    // Empty when the document has no 44-character key. The lock, the search for an existing note
    // and the cancellation are then all skipped, and the document is simply inserted.
    const QString chave = Chave44(documento.Chave);
    const bool nota = documento.Tipo == 1 || documento.Tipo == 2;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // A nota cancelada e a compra dela seguem juntas: a compra da chave que
    // outra estação grava agora faz esta gravação esperar e refazer tudo.
    // O cancelamento fica na linha da chave (COMPRA_CHAVES), de onde nada o
    // tira: a nota completa que chega depois do resumo cancelado, o resumo
    // que chega depois da nota, o evento que chega antes da nota, em qualquer
    // ordem, no mesmo lote ou noutro, dão a mesma chave cancelada.
    auto cancelaACompra = [&]() {
        // Must be called inside the open transaction, so that the cancellation and the document
        // are confirmed together. The result tells the caller whether this document cancels the
        // note.
        if (!CancelaANota(documento, chave)) return false;
        // A compra da nota segue a palavra da SEFAZ: não vai mais ao estoque.
        EntradaXml::MarcaCanceladaNaTransacao(db, chave, documento.NProt, documento.DataEmissao);
        return true;
    };
    // Declared outside the loop so that all attempts share one waiting period instead of starting
    // a new one each time.
    TEsperaConflito espera;
    for (;;) {
        try {
            // Every path that returns from this block confirms the transaction first, including
            // those that changed nothing, which also ends their hold on the key.
            TTransacao transacao(db);
            // A linha da chave antes de qualquer leitura: o cancelamento (ou a
            // compra) da chave que outra estação grava agora ou já está
            // confirmado e é visto aqui, ou faz esta gravação refazer tudo.
            if (!chave.isEmpty()) EntradaXml::TravaChaveNaTransacao(db, chave);
            if (troca) {
                // O recusado sai só com o documento entrando no lugar dele.
                q.SetSQL(QStringLiteral("DELETE FROM DFE WHERE SERVICO = :SERVICO AND NSU = :NSU AND TIPO = 5\n"
                                        "RETURNING ID"));
                q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
                q.ParamByName(QStringLiteral("NSU")).SetInt64(documento.NSU);
                q.ExecSQL();
                // Read before Close, because the returned ID is what shows that a refused row
                // existed.
                const bool saiu = Retornou(q);
                q.Close();
                // No refused row with this NSU means that there is nothing to replace: it may have
                // been promoted already. The document is then not inserted by this route.
                if (!saiu) {
                    transacao.Confirma();
                    return false;
                }
            }
            // A document delivered twice stops here. In a replacement the refused row has just
            // been deleted in this same transaction, so its NSU no longer counts as taken.
            if (IdPorNSU(db, servico, documento.NSU) > 0) {
                transacao.Confirma();
                return false;
            }
            if (nota && !chave.isEmpty()) {
                // The replacement test below works out like this: a summary does not replace
                // anything; a complete note replaces a summary, even one that has XML, and a
                // complete row without XML; a complete note arriving over another that has its XML
                // is not stored.
                const TNotaDaChave existente = DocumentoPorChave(db, servico, chave);
                if (existente.ID > 0) {
                    // Só a nota completa toma o lugar do resumo (ou da linha sem XML);
                    // manifestação, vínculo com o estoque e data de cadastro ficam.
                    // O que não toma o lugar ainda conta pelo que diz: o resumo
                    // cancelado que chega depois da nota cancela a chave.
                    if (documento.Tipo != 2 || (existente.Tipo != 1 && existente.TemXML)) {
                        // The arriving document gets no row of its own here. The result is true
                        // only when it cancelled the key, so a repeated summary with no news
                        // returns false.
                        const bool cancelou = cancelaACompra();
                        transacao.Confirma();
                        return cancelou;
                    }
                    // The row takes over the NSU of the complete note: a summary at NSU 100 whose
                    // note arrives at 107 ends up at 107. Should NSU 100 be delivered again, it is
                    // no longer found by number, but the search by key stops it.
                    q.SetSQL(QStringLiteral(
                        "UPDATE DFE SET\n"
                        "  NSU = :NSU, TIPO = :TIPO, MODELO = :MODELO, CNPJ_EMIT = :CNPJ_EMIT,\n"
                        "  IE_EMIT = :IE_EMIT, RAZAO_EMIT = :RAZAO_EMIT, DATA_EMISSAO = :DATA_EMISSAO,\n"
                        "  VNF = :VNF, NPROT = :NPROT, SITUACAO = :SITUACAO, TPNF = :TPNF, XML = :XML\n"
                        "WHERE ID = :ID"));
                    q.ParamByName(QStringLiteral("ID")).SetInteger(existente.ID);
                    q.ParamByName(QStringLiteral("NSU")).SetInt64(documento.NSU);
                    q.ParamByName(QStringLiteral("TIPO")).SetInteger(documento.Tipo);
                    PoeDocumento(q, documento);
                    q.ExecSQL();
                    q.Close();
                    // a nota completa que chega já cancelada no lugar do resumo;
                    // a que chega sem dizer nada fica cancelada se a chave está
                    if (!cancelaACompra()) SegueACanceladaDaChave(db, chave);
                    transacao.Confirma();
                    return true;
                }
            }
            // Reached by events, by documents without a full key and by the first note of a key.
            // TPEVENTO, XEVENTO and NSEQEVENTO are set only in this command, since a note
            // replacing a summary has no use for them.
            q.SetSQL(QStringLiteral(
                "INSERT INTO DFE\n"
                "  (SERVICO, NSU, TIPO, MODELO, CHAVE, CNPJ_EMIT, IE_EMIT, RAZAO_EMIT,\n"
                "   DATA_EMISSAO, VNF, NPROT, SITUACAO, TPNF, TPEVENTO, XEVENTO, NSEQEVENTO,\n"
                "   XML, MANIFESTACAO, DATA_CADASTRO, HORA_CADASTRO)\n"
                "VALUES\n"
                "  (:SERVICO, :NSU, :TIPO, :MODELO, :CHAVE, :CNPJ_EMIT, :IE_EMIT, :RAZAO_EMIT,\n"
                "   :DATA_EMISSAO, :VNF, :NPROT, :SITUACAO, :TPNF, :TPEVENTO, :XEVENTO, :NSEQEVENTO,\n"
                "   :XML, 0, :DATA_CADASTRO, :HORA_CADASTRO)"));
            q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
            q.ParamByName(QStringLiteral("NSU")).SetInt64(documento.NSU);
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(documento.Tipo);
            // Uses the cleaned text and not chave, so a key of another length is still kept for
            // reference, cut at 44 characters, although the steps that depend on the key were
            // skipped.
            TextoOuNulo(q.ParamByName(QStringLiteral("CHAVE")), Tools->LimpaDoc(documento.Chave).left(44));
            PoeDocumento(q, documento);
            NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
            InteiroOuNulo(q.ParamByName(QStringLiteral("TPEVENTO")), documento.TpEvento);
            TextoOuNulo(q.ParamByName(QStringLiteral("XEVENTO")), Tools->LimpaTexto(documento.XEvento, true, 60));
            InteiroOuNulo(q.ParamByName(QStringLiteral("NSEQEVENTO")), documento.NSeqEvento);
            q.ExecSQL();
            q.Close();
            // A note that arrived cancelled was just written with SITUACAO 3, so the follow-up is
            // needed only when this document did not cancel anything itself. An event row has no
            // note status to follow.
            if (!cancelaACompra() && nota) SegueACanceladaDaChave(db, chave);
            transacao.Confirma();
            return true;
        } catch (const std::exception& e) {
            // Outra estação gravou o mesmo NSU primeiro (chave única): nada a fazer.
            try {
                // The lookup runs through a second TQuorDB, apart from the transaction that has
                // just failed. If the lookup fails too, the inner catch drops that second error so
                // that the first one is the one handled below.
                TQuorDB outra;
                const bool jaGravado = IdPorNSU(outra, servico, documento.NSU) > 0;
                outra.Conexao.Commit();
                if (jaGravado) return false;
            } catch (const std::exception&) {
            }
            // A compra (ou outro documento) da mesma chave sendo gravada agora
            // em outra estação: refaz tudo depois dela.
            if (EntradaXml::ConflitoNaChave(e) && espera.NoPrazo()) {
                // Reached only when the NSU is not stored yet, the error is a conflict on the key
                // and the time limit has not run out. The next round starts from the lock again
                // and repeats every read.
                espera.Pausa();
                continue;
            }
            // The loop has no exit after this point, so it depends on this call throwing. The
            // method name in the error is adiciona for promoted documents as well.
            LancaErroMetodo(ClasseDFeModel, QStringLiteral("adiciona"), __LINE__,
                            QStringLiteral("Erro ao gravar o documento da SEFAZ!"), TextoErro(e));
        }
    }
}

// Records a document that failed its checks, so that its NSU counts as received and its content is
// not lost. From then on adiciona finds the NSU taken and returns false; only promoveRecusado can
// put a document in its place.
bool TDFeModel::adicionaRecusado(int servico, qint64 nsu, const QString& motivo, const QString& docZip)
{
    if (servico <= 0) return Aviso(QStringLiteral("adicionaRecusado"), __LINE__, QStringLiteral("Informe o serviço de distribuição!"));
    // Zero is no position in the queue, and negative numbers belong to notes entered by key.
    if (nsu <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        if (IdPorNSU(db, servico, nsu) > 0) {
            transacao.Confirma();
            return false;
        }
        q.SetSQL(QStringLiteral(
            "INSERT INTO DFE\n"
            "  (SERVICO, NSU, TIPO, MOTIVO_RECUSA, DOCZIP, MANIFESTACAO, DATA_CADASTRO, HORA_CADASTRO)\n"
            "VALUES\n"
            "  (:SERVICO, :NSU, 5, :MOTIVO_RECUSA, :DOCZIP, 0, :DATA_CADASTRO, :HORA_CADASTRO)"));
        q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
        q.ParamByName(QStringLiteral("NSU")).SetInt64(nsu);
        // The reason ends up in the DOCUMENTO column of the list, so a blank one gets a default
        // sentence. The blank test is made after cleaning, since a text may have nothing left by
        // then.
        q.ParamByName(QStringLiteral("MOTIVO_RECUSA"))
            .SetString(Tools->LimpaTexto(motivo, false, 255).trimmed().isEmpty()
                           ? QStringLiteral("documento recusado na conferência")
                           : Tools->LimpaTexto(motivo, false, 255));
        // Blank content is stored as NULL, and recusados leaves such rows out because there would
        // be nothing to read again.
        TextoOuNulo(q.ParamByName(QStringLiteral("DOCZIP")), docZip);
        NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
        q.ExecSQL();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        // Outra estação gravou o mesmo NSU primeiro (chave única): nada a fazer.
        try {
            TQuorDB outra;
            const bool jaGravado = IdPorNSU(outra, servico, nsu) > 0;
            outra.Conexao.Commit();
            if (jaGravado) return false;
        } catch (const std::exception&) {
        }
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("adicionaRecusado"), __LINE__,
                        QStringLiteral("Erro ao gravar o documento recusado da SEFAZ!"), TextoErro(e));
    }
    return true;
}

// Lists the refused documents that still have their content, in ascending NSU order, which is the
// order of the queue. The list is empty when there are none.
QList<TRecusadoDFe> TDFeModel::recusados(int servico)
{
    QList<TRecusadoDFe> lista;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT NSU, DOCZIP FROM DFE WHERE SERVICO = :SERVICO AND TIPO = 5 AND DOCZIP IS NOT NULL\n"
                                "ORDER BY NSU"));
        q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) lista << TRecusadoDFe{q.Fields(0).AsInt64(), q.Fields(1).AsString()};
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("recusados"), __LINE__,
                        QStringLiteral("Erro ao ler os documentos recusados da SEFAZ!"), TextoErro(e));
    }
    return lista;
}

// Creates a summary row for a key the user supplies, or returns the row that is already there with
// jaExistia set to true. An invalid key warns and returns 0. The row starts without issuer, value
// or XML; a complete note arriving later for service 55 takes it over as it would any summary.
int TDFeModel::adicionaPorChave(const QString& chave, bool& jaExistia)
{
    jaExistia = false;
    const QString c = Chave44(chave);
    if (c.isEmpty()) {
        Aviso(QStringLiteral("adicionaPorChave"), __LINE__, QStringLiteral("A chave de acesso tem de ter 44 dígitos!"));
        return 0;
    }
    TQuorDB db;
    TQuorQuery& q = db.Query;
    int id = 0;
    try {
        TTransacao transacao(db);
        EntradaXml::TravaChaveNaTransacao(db, c);
        // Só a linha da nota conta: um evento da chave não é a nota.
        const TNotaDaChave existente = DocumentoPorChave(db, 55, c);
        if (existente.ID > 0) {
            jaExistia = true;
            transacao.Confirma();
            return existente.ID;
        }
        bool ok = false;
        // The key begins with two digits for the state, four for year and month and fourteen for
        // the CNPJ, which puts the two-digit model at positions 20 and 21. A key with 65 there is
        // stored as model 65; if the two characters are not a number, 55 is used.
        const int modelo = c.mid(20, 2).toInt(&ok);
        q.SetSQL(QStringLiteral(
            "INSERT INTO DFE\n"
            "  (SERVICO, NSU, TIPO, MODELO, CHAVE, MANIFESTACAO, DATA_CADASTRO, HORA_CADASTRO)\n"
            "VALUES\n"
            "  (55, :NSU, 1, :MODELO, :CHAVE, 0, :DATA_CADASTRO, :HORA_CADASTRO)\n"
            "RETURNING ID"));
        // Asked inside this transaction, just before the insert, so that the lowest NSU is as
        // recent as possible.
        q.ParamByName(QStringLiteral("NSU")).SetInt64(ProximoNSUManual(db, 55));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(ok ? modelo : 55);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        NFComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
        q.ExecSQL();
        id = Retornou(q) ? q.Fields(0).AsInteger() : 0;
        // The ID has been read by now, so the query can be closed. The cancellation check comes
        // after the insert because it is an UPDATE and needs the row to exist.
        q.Close();
        // a chave digitada depois do cancelamento dela já entra cancelada
        SegueACanceladaDaChave(db, c);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("adicionaPorChave"), __LINE__,
                        QStringLiteral("Erro ao acrescentar o documento pela chave!"), TextoErro(e));
    }
    return id;
}

// Fills in the XML of a note already known by its key. It creates no row and changes only TIPO and
// XML, so the manifestation, the stock link and the NSU stay as they are. False means an invalid
// key, a blank XML, or no row that was still waiting for its XML.
bool TDFeModel::gravaCompleta(const QString& chave, const QString& xml)
{
    const QString c = Chave44(chave);
    if (c.isEmpty() || xml.trimmed().isEmpty()) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    bool gravou = false;
    try {
        TTransacao transacao(db);
        // O resumo, ou a nota marcada completa que ficou sem XML; a nota que já
        // tem o XML completo não é trocada.
        q.SetSQL(QStringLiteral("UPDATE DFE SET TIPO = 2, XML = :XML\n"
                                "WHERE CHAVE = :CHAVE AND (TIPO = 1 OR (TIPO = 2 AND XML IS NULL))"));
        q.ParamByName(QStringLiteral("XML")).SetString(xml);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        q.ExecSQL();
        // Taken before Close. The search is by key across all services, so more than one row can
        // be filled; one is enough for true.
        gravou = q.RowsAffected() > 0;
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("gravaCompleta"), __LINE__,
                        QStringLiteral("Erro ao gravar o XML completo do documento!"), TextoErro(e));
    }
    return gravou;
}

// Records the manifestation together with the answer it received. The codes in use appear in the
// list query: 200 confirmed, 210 aware, 220 rejected and 240 not carried out. Zero means none yet
// and is refused here, so this method cannot undo a manifestation. A later call overwrites the
// earlier one.
bool TDFeModel::marcaManifestacao(int id, int manifestacao, const QString& xMotivo, int cStat, const QString& nProt,
                                  const QDateTime& data)
{
    if (id <= 0 || manifestacao <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral(
            "UPDATE DFE SET\n"
            "  MANIFESTACAO = :MANIFESTACAO, DATA_MANIFESTACAO = :DATA_MANIFESTACAO,\n"
            "  NPROT_MANIF = :NPROT_MANIF, CSTAT_MANIF = :CSTAT_MANIF, XMOTIVO_MANIF = :XMOTIVO_MANIF\n"
            "WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("MANIFESTACAO")).SetInteger(manifestacao);
        // Without a valid date from the answer, the current time in the company's state is used,
        // so the column is not left empty beside a recorded manifestation.
        q.ParamByName(QStringLiteral("DATA_MANIFESTACAO"))
            .SetDateTime(data.isValid() ? data : NFComum::AgoraNaUFDaEmpresa());
        TextoOuNulo(q.ParamByName(QStringLiteral("NPROT_MANIF")), Tools->SoNumeros(nProt.trimmed(), true).left(60));
        q.ParamByName(QStringLiteral("CSTAT_MANIF")).SetInteger(cStat);
        TextoOuNulo(q.ParamByName(QStringLiteral("XMOTIVO_MANIF")), Tools->LimpaTexto(xMotivo, false, 255));
        q.ExecSQL();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("marcaManifestacao"), __LINE__,
                        QStringLiteral("Erro ao gravar a manifestação!"), TextoErro(e));
    }
    return true;
}

// Ties the document to the stock entry created from it. While ID_ENTRADA is filled the list shows
// "No estoque", the filter for notes still to import leaves the row out, and excluir refuses to
// delete it.
bool TDFeModel::vinculaEntrada(int id, int idEntrada)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE DFE SET ID_ENTRADA = :ID_ENTRADA WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("ID_ENTRADA")).SetInteger(idEntrada);
        q.ExecSQL();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("vinculaEntrada"), __LINE__,
                        QStringLiteral("Erro ao vincular o documento à entrada de estoque!"), TextoErro(e));
    }
    return true;
}

bool TDFeModel::busca(int id, TDocumentoDFe& documento)
{
    // Cleared before the search, so a caller that gets false holds a blank document and not the
    // data of an earlier one.
    limpa(documento);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    bool achou = false;
    try {
        TTransacao transacao(db);
        // The values are read below by position, so a column added or moved here means renumbering
        // the Fields calls. SITUACAO is the derived status, which may be 3 while the column itself
        // holds something else. The XML is not loaded; xml(id) reads it separately.
        q.SetSQL(QStringLiteral(
            "SELECT D.ID, D.NSU, D.TIPO, D.MODELO, D.CHAVE, D.CNPJ_EMIT, D.IE_EMIT,\n"
            "  D.RAZAO_EMIT, D.DATA_EMISSAO, D.VNF, D.NPROT, %1 AS SITUACAO, D.TPNF,\n"
            "  D.TPEVENTO, D.XEVENTO, D.NSEQEVENTO, D.MANIFESTACAO, D.ID_ENTRADA, D.MOTIVO_RECUSA\n"
            "FROM DFE D WHERE D.ID = :ID").arg(SituacaoDerivada(QStringLiteral("D"))));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            achou = true;
            documento.ID = q.Fields(0).AsInteger();
            documento.NSU = q.Fields(1).AsInt64();
            documento.Tipo = q.Fields(2).AsInteger();
            documento.Modelo = q.Fields(3).AsInteger();
            documento.Chave = q.Fields(4).AsString();
            documento.CNPJEmit = q.Fields(5).AsString();
            documento.IEEmit = q.Fields(6).AsString();
            documento.RazaoEmit = q.Fields(7).AsString();
            // A NULL date is left alone so that the field remains an invalid QDateTime, which
            // PoeDocumento would store as NULL again.
            if (!q.Fields(8).IsNull()) documento.DataEmissao = q.Fields(8).AsDateTime();
            documento.VNF = q.Fields(9).AsCurrency();
            documento.NProt = q.Fields(10).AsString();
            documento.Situacao = q.Fields(11).AsInteger();
            documento.TpNF = q.Fields(12).AsInteger();
            documento.TpEvento = q.Fields(13).AsInteger();
            documento.XEvento = q.Fields(14).AsString();
            documento.NSeqEvento = q.Fields(15).AsInteger();
            documento.Manifestacao = q.Fields(16).AsInteger();
            documento.IDEntrada = q.Fields(17).AsInteger();
            documento.MotivoRecusa = q.Fields(18).AsString();
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("busca"), __LINE__,
                        QStringLiteral("Erro ao ler o documento da SEFAZ!"), TextoErro(e));
    }
    return achou;
}

// Both conditions are needed: a summary can carry XML of its own, and a row marked as complete can
// be without it. False for an invalid key, with no warning.
bool TDFeModel::temCompleta(const QString& chave)
{
    const QString c = Chave44(chave);
    if (c.isEmpty()) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    bool tem = false;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT FIRST 1 D.ID FROM DFE D\n"
                                "WHERE D.CHAVE = :CHAVE AND D.TIPO = 2 AND D.XML IS NOT NULL"));
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        q.Open();
        tem = !q.IsEmpty();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("temCompleta"), __LINE__,
                        QStringLiteral("Erro ao conferir o XML completo!"), TextoErro(e));
    }
    return tem;
}

// Counts the notes and summaries that still await a manifestation. Denied (2) and cancelled (3)
// notes are left out, while filter 1 of the list keeps them, so this number can be lower than the
// rows shown there.
int TDFeModel::naoManifestados()
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    int total = 0;
    try {
        TTransacao transacao(db);
        // An unknown status is treated as 1, so a note entered by key with SITUACAO NULL is
        // counted. Without that COALESCE the comparison would give NULL and the row would drop out
        // of the total.
        q.SetSQL(QStringLiteral("SELECT COUNT(D.ID) AS T FROM DFE D\n"
                                "WHERE D.TIPO IN (1, 2)\n"
                                "  AND COALESCE(D.MANIFESTACAO, 0) = 0\n"
                                "  AND COALESCE(%1, 1) NOT IN (2, 3)").arg(SituacaoDerivada(QStringLiteral("D"))));
        q.Open();
        total = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("naoManifestados"), __LINE__,
                        QStringLiteral("Erro ao contar os documentos sem manifestação!"), TextoErro(e));
    }
    return total;
}

// Builds the list query in pieces: the fixed columns and period, one optional filter, the optional
// search and the order. The texts that come from the user go in as parameters and do not become
// part of the SQL.
void TDFeModel::get(QStandardItemModel& dados, int filtro, const QDate& dataInicial, const QDate& dataFinal,
                    const QString& busca)
{
    const QString texto = Tools->LimpaTexto(busca, false, 60);
    const QString doc = Tools->LimpaDoc(busca);
    // The search text is also tried as a document number or key. More than 44 characters cannot
    // match a key, so a longer text is used only for the issuer's name.
    const bool temDoc = !doc.isEmpty() && doc.size() <= 44;
    // Notes without an issue date, such as those entered by key, are placed by their registration
    // date. The same expression serves the column, the period and the order, so the three agree.
    const QString data = QStringLiteral("COALESCE(CAST(D.DATA_EMISSAO AS DATE), D.DATA_CADASTRO)");
    // A situação e o que a importação fará, da situação única da chave: a
    // nota cancelada diz "Cancelada" e não "A importar", como o Importar.
    const QString situacao = SituacaoDerivada(QStringLiteral("D"));
    // The markers are %1 for the date, %2 for the extra type and %3 for the derived status. One
    // arg call fills them all in a single pass. Refused documents are added only for filter 0,
    // which turns the type list into (1, 2, 5); events are not listed under any filter.
    QString sql = QStringLiteral(
        "SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
        "  D.ID, D.NSU, D.TIPO, D.MODELO, D.CHAVE, D.CNPJ_EMIT, D.RAZAO_EMIT,\n"
        "  %1 AS DATA,\n"
        "  COALESCE(D.VNF, 0) AS VNF,\n"
        "  COALESCE(D.MANIFESTACAO, 0) AS MANIFESTACAO,\n"
        "  COALESCE(%3, 0) AS SITUACAO,\n"
        "  COALESCE(D.ID_ENTRADA, 0) AS ID_ENTRADA,\n"
        "  D.XEVENTO, D.XMOTIVO_MANIF,\n"
        "  TRIM(CAST(CASE D.TIPO WHEN 1 THEN 'Resumo' WHEN 2 THEN 'Nota completa' WHEN 5 THEN 'Recusado'"
        " ELSE '-' END AS VARCHAR(20))) AS TIPO_DESCR,\n"
        "  TRIM(CAST(CASE WHEN D.TIPO = 5 THEN 'Recusado' WHEN %3 = 3 THEN 'Cancelada'"
        " WHEN D.SITUACAO = 1 THEN 'Autorizada' WHEN D.SITUACAO = 2 THEN 'Denegada'"
        " ELSE '-' END AS VARCHAR(15))) AS SITUACAO_DESCR,\n"
        "  D.MOTIVO_RECUSA,\n"
        "  CAST(CASE WHEN D.TIPO = 5 THEN 'NSU ' || D.NSU || ' recusado: ' || COALESCE(D.MOTIVO_RECUSA, '')"
        " ELSE D.CHAVE END AS VARCHAR(300)) AS DOCUMENTO,\n"
        "  TRIM(CAST(CASE D.MANIFESTACAO WHEN 200 THEN 'Confirmada' WHEN 210 THEN 'Ciência' WHEN 220 THEN"
        " 'Rejeitada' WHEN 240 THEN 'Não realizada' ELSE '-' END AS VARCHAR(15))) AS MANIF_DESCR,\n"
        "  TRIM(CAST(CASE WHEN D.ID_ENTRADA IS NOT NULL THEN 'No estoque' WHEN D.TIPO = 2 AND"
        " COALESCE(%3, 0) NOT IN (2, 3) THEN 'A importar' ELSE '-' END AS VARCHAR(12))) AS ESTOQUE_DESCR\n"
        "FROM DFE D\n"
        "WHERE %1 BETWEEN :DTINI AND :DTFIM\n"
        "  AND D.TIPO IN (1, 2%2)\n").arg(data, filtro == 0 ? QStringLiteral(", 5") : QString(), situacao);
    // Filter 1 is without manifestation, 2 is with one, 3 is still to import and 4 is already in
    // stock. Other values add no condition, but only 0 also shows the refused documents.
    switch (filtro) {
    case 1: sql += QStringLiteral("  AND COALESCE(D.MANIFESTACAO, 0) = 0\n"); break;
    case 2: sql += QStringLiteral("  AND COALESCE(D.MANIFESTACAO, 0) > 0\n"); break;
    case 3:
        // Has to stay in step with the 'A importar' text in the column list: complete, not linked
        // to an entry, and neither denied nor cancelled. Otherwise the filter and the column would
        // disagree on the same row.
        sql += QStringLiteral("  AND D.TIPO = 2 AND D.ID_ENTRADA IS NULL AND COALESCE(%1, 0) NOT IN (2, 3)\n")
                   .arg(situacao);
        break;
    case 4: sql += QStringLiteral("  AND D.ID_ENTRADA IS NOT NULL\n"); break;
    default: break;
    }
    if (!texto.isEmpty()) {
        // CONTAINING matches any part of the text and ignores case.
        QString condicao = QStringLiteral("D.RAZAO_EMIT CONTAINING :BUSCA");
        if (temDoc) condicao += QStringLiteral(" OR D.CHAVE CONTAINING :DOC");
        // A CNPJ column holds at most 14 characters, so a longer number is looked for only in the
        // key. Since the key contains the issuer's CNPJ, a short number may match a row in both
        // places.
        if (temDoc && doc.size() <= 14) condicao += QStringLiteral(" OR D.CNPJ_EMIT CONTAINING :DOC");
        // The parentheses keep the OR terms together. Without them a match on the key would bring
        // in rows outside the period and the chosen filter, because AND binds more tightly.
        sql += QStringLiteral("  AND (") + condicao + QStringLiteral(")\n");
    }
    // Newest first; the ID settles the order of documents from the same day.
    sql += QStringLiteral("ORDER BY %1 DESC, D.ID DESC").arg(data);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataInicial);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFinal);
        // These conditions repeat the ones that wrote :BUSCA and :DOC into the SQL, and both
        // places must change together. DOC may occur twice in the command and is set once, by
        // name.
        if (!texto.isEmpty()) {
            q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
            if (temDoc) q.ParamByName(QStringLiteral("DOC")).SetString(doc);
        }
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("get"), __LINE__,
                        QStringLiteral("Erro ao listar os documentos da SEFAZ!"), TextoErro(e));
    }
}

// Returns an empty text both when the row does not exist and when it has no XML, so the caller
// cannot tell the two apart from this result.
QString TDFeModel::xml(int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    QString texto;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT D.XML FROM DFE D WHERE D.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        texto = q.IsEmpty() ? QString() : q.Fields(0).AsString();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("xml"), __LINE__,
                        QStringLiteral("Erro ao ler o XML do documento!"), TextoErro(e));
    }
    return texto;
}

// Deletes a document unless it is linked to a stock entry or was refused. The DELETE is tried
// first, and only when it removes nothing does a second query look for the reason, so the
// explanation cannot weaken the rule.
bool TDFeModel::excluir(int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // A condição do estoque vai no próprio DELETE: um vínculo feito por
        // outra estação entre a leitura e a exclusão não se perde.
        // O recusado fica: o NSU dele a SEFAZ não entrega de novo.
        q.SetSQL(QStringLiteral("DELETE FROM DFE WHERE ID = :ID AND ID_ENTRADA IS NULL AND COALESCE(TIPO, 0) <> 5\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        const bool excluiu = Retornou(q);
        q.Close();
        // Three cases arrive here: a refused document, a linked one and an id without a row. The
        // first two get a warning, while the last reads as 0 for both values and returns false
        // without a message.
        if (!excluiu) {
            q.SetSQL(QStringLiteral("SELECT COALESCE(D.ID_ENTRADA, 0) AS ID_ENTRADA, COALESCE(D.TIPO, 0) AS TIPO\n"
                                    "FROM DFE D WHERE D.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            const int entrada = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
            const int tipo = q.IsEmpty() ? 0 : q.Fields(1).AsInteger();
            q.Close();
            // The transaction ends before either warning, so it does not stay open while the user
            // reads the message.
            transacao.Confirma();
            if (tipo == 5)
                return Aviso(QStringLiteral("excluir"), __LINE__,
                             QStringLiteral("Este documento foi RECUSADO na conferência e fica guardado com o "
                                            "motivo e o conteúdo como a SEFAZ o entregou: o NSU dele não volta "
                                            "na fila, e é por ele que o suporte confere o que houve."));
            if (entrada > 0)
                return Aviso(QStringLiteral("excluir"), __LINE__,
                             QStringLiteral("Este documento já virou uma entrada de estoque.\r"
                                            "Exclua primeiro a entrada, na tela de entrada de XML."));
            return false;
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("excluir"), __LINE__,
                        QStringLiteral("Erro ao excluir o documento!"), TextoErro(e));
    }
    return true;
}

// Gives the point from which the next search of a service continues. A service that was not
// consulted before has no row and yields zeros and a null date, which amounts to starting from the
// beginning.
void TDFeModel::lerNSU(int servico, qint64& ultNSU, qint64& maxNSU, QDateTime& dataHoraConsulta, int& cStatUltima)
{
    ultNSU = 0;
    maxNSU = 0;
    dataHoraConsulta = QDateTime();
    cStatUltima = 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT N.ULTNSU, N.MAXNSU, N.DATA_HORA_CONSULTA, N.CSTAT_ULTIMA\n"
                                "FROM DFE_NSU N WHERE N.SERVICO = :SERVICO"));
        q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
        q.Open();
        if (!q.IsEmpty()) {
            ultNSU = q.Fields(0).AsInt64();
            maxNSU = q.Fields(1).AsInt64();
            if (!q.Fields(2).IsNull()) dataHoraConsulta = q.Fields(2).AsDateTime();
            cStatUltima = q.Fields(3).AsInteger();
        }
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("lerNSU"), __LINE__,
                        QStringLiteral("Erro ao ler o contador de NSU!"), TextoErro(e));
    }
}

// Saves the position reached and the status of the last answer. The values replace what was there
// without being compared to it, so ultNSU must already be the position from which to continue.
void TDFeModel::gravaNSU(int servico, int cStat, qint64 ultNSU, qint64 maxNSU)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Uma linha por serviço; duas estações ao mesmo tempo: a última vale.
        q.SetSQL(QStringLiteral(
            "UPDATE OR INSERT INTO DFE_NSU\n"
            "  (SERVICO, ULTNSU, MAXNSU, DATA_HORA_CONSULTA, CSTAT_ULTIMA)\n"
            "VALUES\n"
            "  (:SERVICO, :ULTNSU, :MAXNSU, CURRENT_TIMESTAMP, :CSTAT)\n"
            "MATCHING (SERVICO)"));
        // SERVICO is the matching column: the first save for a service inserts its row and later
        // ones update it. The time of the consultation comes from the database server through
        // CURRENT_TIMESTAMP, so the stations' clocks play no part in it.
        q.ParamByName(QStringLiteral("SERVICO")).SetInteger(servico);
        q.ParamByName(QStringLiteral("ULTNSU")).SetInt64(ultNSU);
        q.ParamByName(QStringLiteral("MAXNSU")).SetInt64(maxNSU);
        q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
        q.ExecSQL();
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseDFeModel, QStringLiteral("gravaNSU"), __LINE__,
                        QStringLiteral("Erro ao gravar o contador de NSU!"), TextoErro(e));
    }
}

std::shared_ptr<IDFeModel> NovoDFeModel()
{
    return std::make_shared<TDFeModel>();
}
