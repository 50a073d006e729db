/*
 * Keeps a log in DOC_ENVIOS of the versions of a fiscal document that go to SEFAZ, and moves each
 * version from pending to its outcome. RegistraEnvioDocumento marks the document as sent and
 * inserts the pending version in one transaction; later calls take, release, resend or settle that
 * version through conditional updates. A version is pending while RESULTADO is 0, and TENTATIVA
 * together with POSSE tells whether a live process is working on it. Stations are kept apart by
 * the WHERE clauses and by database conflicts, which RodaNoDiario turns into an ordinary return
 * value. The functions that receive a TQuorDB leave the commit to their caller, and some also take
 * a TDiarioEnvios, so they can run on another log table.
 */
#include "issuing/documento/model.documento_envio.h"

#include "data/FirebirdCliente.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorEstacao.h"
#include "issuing/documento/model.documento_base.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Classe = QStringLiteral("TDocumentoEnvio");

// LeVersaoEnviada and LeEnvio fetch these columns by name, so a field added to either must be
// added here too. TENTATIVA and POSSE are left out because only the SQL conditions use them.
const QString Colunas = QStringLiteral("ID, MODELO, ID_DOC, CHAVE, EMISSAO, REGISTRO, DIGEST, XML, RESULTADO, CSTAT, "
                                       "XMOTIVO, NPROT");

// Being noreturn, it lets a function that returns a value end in a catch block with no return
// after it.
[[noreturn]] void Falha(TQuorDB& db, const QString& metodo, int linha, const QString& frase, const std::exception& e)
{
    DocumentoComum::Falha(db, Classe, metodo, linha, frase, e);
}

// Os modelos que dividem a tabela do documento (o ID é único na tabela).
QString ModelosDaTabela(int modelo)
{
    // Model 58 has a table of its own; 57 and 67 share one, so a search by either must cover both.
    // Any other number also falls into the second list, which is why callers check
    // TabelaDoDocumentoFiscal first.
    return modelo == 58 ? QStringLiteral("58") : QStringLiteral("57, 67");
}

TEnvioDocumento LeEnvio(const TQuorQuery& q)
{
    TEnvioDocumento e;
    LeVersaoEnviada(q, e);
    e.Modelo = q.FieldByName(QStringLiteral("MODELO")).AsInteger();
    e.IDDoc = q.FieldByName(QStringLiteral("ID_DOC")).AsInteger();
    return e;
}

// Stores NULL rather than an empty text, so a missing reason or protocol has a single form in the
// table.
void PoeTextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// Um comando condicional confirmado; conflito com outra estação conta como
// não casou.
bool RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase,
                     const std::function<bool()>& comando)
{
    // The bool travels through RodaNoDiario as 1 or 0, and the conflict value is 0 too, so the
    // caller gets false both when no row matched and when another station held the row.
    return RodaNoDiario(db, Classe, metodo, linha, frase, 0, [&db, &comando] {
        TTransacao transacao(db);
        // A command that matched nothing is confirmed as well, which closes the transaction the
        // same way in both cases.
        const bool casou = comando();
        transacao.Confirma();
        return int(casou);
    });
}

// O comando já posto na query.
bool RodaCondicional(TQuorDB& db, const QString& metodo, int linha, const QString& frase)
{
    // The caller must have set the SQL and bound the parameters on db.Query, and the SQL must end
    // in RETURNING, since CasouRetornando reads the first returned field.
    return RodaCondicional(db, metodo, linha, frase, [&db] { return CasouRetornando(db.Query); });
}

// Collects the versions in ID order, so the last element is the newest. Whatever condicao names as
// :CHAVE or :DIGEST must come with a non-empty argument, because PercorreVersoes binds only those
// that have text. An invalid document or an unsupported model gives an empty list without touching
// the database.
std::vector<TEnvioDocumento> Le(int modelo, int idDoc, const QString& condicao, const QString& chave = QString(),
                                const QString& digest = QString())
{
    std::vector<TEnvioDocumento> lista;
    if (idDoc <= 0 || TabelaDoDocumentoFiscal(modelo).isEmpty()) return lista;
    TQuorDB db;
    try {
        PercorreVersoes(db, DiarioDeEnviosDoDocumento(modelo), idDoc, condicao, chave, digest,
                        [&lista](const TQuorQuery& q) { lista.push_back(LeEnvio(q)); });
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, QStringLiteral("EnviosDoDocumento"), __LINE__, QStringLiteral("Erro ao ler os envios do documento!"), e);
    }
    return lista;
}

} // namespace

// An empty name means the model is not supported; the other functions use that as their guard
// before building any SQL.
QString TabelaDoDocumentoFiscal(int modelo)
{
    if (modelo == 57 || modelo == 67) return QStringLiteral("CTE");
    if (modelo == 58) return QStringLiteral("MDFE");
    return QString();
}

// The Modelos part is a ready SQL fragment that starts with AND, to be glued after the document
// condition. For model 57 it reads: AND MODELO IN (57, 67).
TDiarioEnvios DiarioDeEnviosDoDocumento(int modelo)
{
    return {QStringLiteral("DOC_ENVIOS"), QStringLiteral("ID_DOC"),
            QStringLiteral(" AND MODELO IN (") + ModelosDaTabela(modelo) + QLatin1Char(')'), Colunas};
}

// Fills only what TVersaoEnviada holds, so it serves any log with these columns; LeEnvio adds the
// model and the document. Key and digest are trimmed because they are compared as exact text, and
// padding would break the match.
void LeVersaoEnviada(const TQuorQuery& q, TVersaoEnviada& e)
{
    e.ID = q.FieldByName(QStringLiteral("ID")).AsInteger();
    e.Chave = q.FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
    e.Emissao = q.FieldByName(QStringLiteral("EMISSAO")).AsDateTime();
    e.Registro = q.FieldByName(QStringLiteral("REGISTRO")).AsDateTime();
    e.Digest = q.FieldByName(QStringLiteral("DIGEST")).AsString().trimmed();
    e.XML = q.FieldByName(QStringLiteral("XML")).AsString();
    e.Resultado = q.FieldByName(QStringLiteral("RESULTADO")).AsInteger();
    e.CStat = q.FieldByName(QStringLiteral("CSTAT")).AsInteger();
    e.XMotivo = q.FieldByName(QStringLiteral("XMOTIVO")).AsString();
    e.NProt = q.FieldByName(QStringLiteral("NPROT")).AsString();
}

// Cuts the reason to at most 1020 bytes in UTF-8, not 1020 characters. For example, 600 letters
// "ç" take 1200 bytes, so 90 are dropped and the remaining 510 take exactly 1020.
QString MotivoDaVersao(const QString& motivo)
{
    QString m = motivo.trimmed();
    while (m.toUtf8().size() > 1020) {
        m.chop(1);
        // A character outside the basic plane takes two QChars. Once chop removes the second half,
        // the first half must go too, or the text would end in an invalid character.
        if (!m.isEmpty() && m.back().isHighSurrogate()) m.chop(1);
    }
    return m;
}

// Runs an UPDATE with RETURNING and tells whether it hit a row. An update that hits nothing can
// show up as no row at all or as a row holding NULL, so both count as not matched.
bool CasouRetornando(TQuorQuery& q)
{
    q.Open();
    const bool casou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    return casou;
}

// Runs corpo, which opens and confirms its own transaction. A conflict with another station is an
// expected outcome: the transaction is undone and noConflito is returned. Every other exception
// goes to DocumentoComum::Falha with the caller's class, method and line.
int RodaNoDiario(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
                 int noConflito, const std::function<int()>& corpo)
{
    try {
        return corpo();
    } catch (const EBanco& e) {
        // Outra estação mexe no mesmo documento agora: ele não é desta.
        if (e.EhConflito()) {
            DesfazTransacao(db);
            return noConflito;
        }
        DocumentoComum::Falha(db, classe, metodo, linha, frase, e);
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, metodo, linha, frase, e);
    }
}

// Writes the outcome of one version and returns false if the version does not exist, is already
// final or fails the dentroDaPosse condition. It neither opens nor confirms a transaction; the
// caller does, as GravaResultadoEnvioDocumento does through RodaCondicional.
bool GravaDesfechoDaVersao(TQuorDB& db, const TDiarioEnvios& diario, int idEnvio, int resultado, int cStat,
                           const QString& xMotivo, const QString& nProt, bool soltaPosse,
                           const QString& dentroDaPosse, const QString& posse)
{
    TQuorQuery& q = db.Query;
    // Uma versão autorizada ou denegada fica assim: nada a leva de volta.
    q.SetSQL(QStringLiteral("UPDATE ") + diario.Tabela +
             QStringLiteral(" SET RESULTADO = :RESULTADO, CSTAT = :CSTAT, XMOTIVO = :XMOTIVO, NPROT = :NPROT") +
             (soltaPosse ? QStringLiteral(", TENTATIVA = NULL") : QString()) +
             QStringLiteral(" WHERE ID = :ID AND RESULTADO NOT IN (2, 5)") + dentroDaPosse +
             QStringLiteral(" RETURNING ID"));
    // The parameter exists only when the caller's fragment brings it, so a non-empty dentroDaPosse
    // must contain :POSSE.
    if (!dentroDaPosse.isEmpty()) q.ParamByName(QStringLiteral("POSSE")).SetString(posse);
    q.ParamByName(QStringLiteral("RESULTADO")).SetInteger(resultado);
    // Zero or a negative number means there was no status code, and is stored as NULL.
    if (cStat > 0) q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
    else q.ParamByName(QStringLiteral("CSTAT")).Clear();
    PoeTextoOuNulo(q, QStringLiteral("XMOTIVO"), MotivoDaVersao(xMotivo));
    PoeTextoOuNulo(q, QStringLiteral("NPROT"), nProt.trimmed().left(60));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
    return CasouRetornando(q);
}

// Puts a version back to pending and wipes the previous answer, so an old status is not read as
// the result of the new attempt. TENTATIVA restarts the deadline, while POSSE is left as it was.
// Final versions (2 and 5) are not reopened. The transaction belongs to the caller.
bool MarcaReenvioDaVersao(TQuorDB& db, const TDiarioEnvios& diario, int idEnvio, const QString& dentroDaPosse,
                          const QString& posse)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("UPDATE ") + diario.Tabela +
             QStringLiteral(" SET RESULTADO = 0, CSTAT = NULL, XMOTIVO = NULL, NPROT = NULL, "
                            "TENTATIVA = CURRENT_TIMESTAMP WHERE ID = :ID AND RESULTADO NOT IN (2, 5)") +
             dentroDaPosse + QStringLiteral(" RETURNING ID"));
    if (!dentroDaPosse.isEmpty()) q.ParamByName(QStringLiteral("POSSE")).SetString(posse);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
    return CasouRetornando(q);
}

// Calls cadaUma once per version, from the lowest ID to the highest. The callback receives
// db.Query itself, placed on the current row, so it must not run other SQL through that same query
// while the loop is going. condicao enters the SQL as it is, and must start with AND when not
// empty.
void PercorreVersoes(TQuorDB& db, const TDiarioEnvios& diario, int idDoc, const QString& condicao,
                     const QString& chave, const QString& digest, const std::function<void(const TQuorQuery&)>& cadaUma)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT ") + diario.Colunas + QStringLiteral(" FROM ") + diario.Tabela +
             QStringLiteral(" WHERE ") + diario.ColunaDoc + QStringLiteral(" = :ID_DOC") + diario.Modelos + condicao +
             QStringLiteral(" ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
    if (!chave.isEmpty()) q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    if (!digest.isEmpty()) q.ParamByName(QStringLiteral("DIGEST")).SetString(digest);
    q.Open();
    for (; !q.Eof(); q.Next()) cadaUma(q);
    q.Close();
}

QString MotivoEnviadoAguardando()
{
    return QStringLiteral("Enviado à SEFAZ, aguardando a resposta.");
}

// Takes the first DigestValue element of the XML, with or without a namespace prefix, and ignores
// blanks around the content. For example, a ds:DigestValue element holding " abc= " gives "abc=".
// When nothing matches, captured(1) is empty, and so is the result.
QString DigestDoDocumentoAssinado(const QString& xml)
{
    static const QRegularExpression digest(QStringLiteral("<(?:\\w+:)?DigestValue>\\s*([^<\\s]+)\\s*</"));
    return digest.match(xml).captured(1).trimmed();
}

namespace {

// Optional hook that RegistraEnvioDocumento calls; while empty, it is skipped.
std::function<void(int, int)> AntesDeRegistrarEnvio;

// Condição SQL (sobre DOC_ENVIOS E, com o parâmetro :PRAZO): a versão tem
// posse viva, tentada dentro do prazo por um processo cuja conexão o servidor
// ainda lista. A posse de um processo que sumiu (em qualquer computador) é
// solta na hora; o prazo só vale para a conexão que o servidor ainda não viu
// morrer.
QString PosseDocumentoViva()
{
    // The NULL test comes first for a reason: with TENTATIVA null the whole condition is false,
    // not unknown, so the callers' NOT becomes true and the version can be taken. That is why
    // clearing TENTATIVA alone releases a version, even with POSSE still filled in.
    return QStringLiteral("(E.TENTATIVA IS NOT NULL AND DATEDIFF(SECOND FROM E.TENTATIVA TO CURRENT_TIMESTAMP) <= "
                          ":PRAZO AND ") +
           PosseVivaNoServidor(QStringLiteral("E.POSSE")) + QStringLiteral(")");
}

// O documento continua livre para a transmissão (rascunho ou rejeitado, sem
// versão aberta), mas a linha não está mais na versão lida: alguém gravou
// nele ou nas linhas dele.
bool LivreEmOutraVersao(TQuorDB& db, const QString& tabela, int modelo, int idDoc, int64_t versao)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT 1 FROM ") + tabela +
             QStringLiteral(" D WHERE D.ID = :ID AND D.SITUACAO IN (0, 3) AND D.RDB$RECORD_VERSION <> :VERSAO "
                            "AND NOT EXISTS (SELECT 1 FROM DOC_ENVIOS E WHERE E.ID_DOC = D.ID AND E.MODELO IN (") +
             ModelosDaTabela(modelo) + QStringLiteral(") AND E.RESULTADO = 0)"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idDoc);
    q.ParamByName(QStringLiteral("VERSAO")).SetInt64(versao);
    q.Open();
    const bool livre = !q.Eof();
    q.Close();
    return livre;
}

} // namespace

// Gives Firebird's record version of the document row, or 0 for an unsupported model, an invalid
// ID or a missing row. To detect changes, it has to be read no later than the data used to build
// the XML; read afterwards, it would already include a change the XML lacks.
int64_t VersaoDoDocumentoFiscal(int modelo, int idDoc)
{
    const QString tabela = TabelaDoDocumentoFiscal(modelo);
    if (tabela.isEmpty() || idDoc <= 0) return 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT RDB$RECORD_VERSION FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idDoc);
    q.Open();
    const int64_t versao = q.Eof() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    return versao;
}

void DefineAntesDeRegistrarEnvioDocumento(std::function<void(int modelo, int idDoc)> chamada)
{
    AntesDeRegistrarEnvio = std::move(chamada);
}

// Returns the ID of the new version, RegistroDocumentoAlterado when the document is still free but
// its row changed since it was read, or 0 when it is not free or another station is writing to it.
// Incomplete input throws EQuor before anything is written. With two stations sending at once, the
// first to update the row wins; the other meets a conflict or finds SITUACAO already at 1.
int RegistraEnvioDocumento(const TEnvioDocumento& envio)
{
    const QString tabela = TabelaDoDocumentoFiscal(envio.Modelo);
    if (tabela.isEmpty() || envio.IDDoc <= 0 || envio.Chave.size() != 44 || envio.XML.trimmed().isEmpty() ||
        envio.Digest.isEmpty())
        throw EQuor(QStringLiteral("Envio do documento sem o modelo, o documento, a chave, o XML assinado ou o digest!"));
    // Runs before the transaction starts, and even if the registration is refused afterwards. If
    // the hook saves the document itself, the row version no longer equals envio.VersaoDoc and the
    // update below will not match.
    if (AntesDeRegistrarEnvio) AntesDeRegistrarEnvio(envio.Modelo, envio.IDDoc);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, Classe, QStringLiteral("RegistraEnvioDocumento"), __LINE__,
                        QStringLiteral("Erro ao gravar o documento que vai à SEFAZ!"), 0, [&] {
        // Update and insert share this transaction, so the document cannot be left as sent without
        // its version, nor a version be left behind for a document still free.
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE ") + tabela +
                 QStringLiteral(" D SET SITUACAO = 1, DATA_EMISSAO = :DATA_EMISSAO, HORA_EMISSAO = :HORA_EMISSAO, "
                                "CHAVE = :CHAVE, XML = :XML, CSTAT = 0, XMOTIVO = :XMOTIVO "
                                "WHERE ID = :ID AND SITUACAO IN (0, 3) AND NOT EXISTS (SELECT 1 FROM DOC_ENVIOS E "
                                "WHERE E.ID_DOC = D.ID AND E.MODELO IN (") +
                 ModelosDaTabela(envio.Modelo) + QStringLiteral(") AND E.RESULTADO = 0)") +
                 // O documento como foi lido para a montagem: qualquer gravação
                 // nele ou nas linhas dele depois disso muda a versão da linha.
                 (envio.VersaoDoc > 0 ? QStringLiteral(" AND D.RDB$RECORD_VERSION = :VERSAO") : QString()) +
                 QStringLiteral(" RETURNING ID"));
        // The parameter is in the SQL only when a version was supplied; with 0 the document is
        // matched by state alone.
        if (envio.VersaoDoc > 0) q.ParamByName(QStringLiteral("VERSAO")).SetInt64(envio.VersaoDoc);
        q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDate(envio.Emissao.date());
        q.ParamByName(QStringLiteral("HORA_EMISSAO")).SetTime(envio.Emissao.time());
        q.ParamByName(QStringLiteral("CHAVE")).SetString(envio.Chave);
        q.ParamByName(QStringLiteral("XML")).SetString(envio.XML);
        q.ParamByName(QStringLiteral("XMOTIVO")).SetString(MotivoEnviadoAguardando());
        q.ParamByName(QStringLiteral("ID")).SetInteger(envio.IDDoc);
        if (!CasouRetornando(q))
            return envio.VersaoDoc > 0 && LivreEmOutraVersao(db, tabela, envio.Modelo, envio.IDDoc, envio.VersaoDoc)
                       ? RegistroDocumentoAlterado
                       : 0;
        // The version is born pending and already held by this process, so another station cannot
        // take it while the transmission is under way.
        q.SetSQL(QStringLiteral("INSERT INTO DOC_ENVIOS (MODELO, ID_DOC, CHAVE, EMISSAO, REGISTRO, TENTATIVA, DIGEST, XML, "
                                "RESULTADO, POSSE) VALUES (:MODELO, :ID_DOC, :CHAVE, :EMISSAO, CURRENT_TIMESTAMP, "
                                "CURRENT_TIMESTAMP, :DIGEST, :XML, 0, :POSSE) RETURNING ID"));
        q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDoProcesso());
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(envio.Modelo);
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(envio.IDDoc);
        q.ParamByName(QStringLiteral("CHAVE")).SetString(envio.Chave);
        q.ParamByName(QStringLiteral("EMISSAO")).SetDateTime(envio.Emissao);
        q.ParamByName(QStringLiteral("DIGEST")).SetString(envio.Digest);
        q.ParamByName(QStringLiteral("XML")).SetString(envio.XML);
        q.Open();
        const int id = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
        return id;
    });
}

// Changes only the document row, and only while it is still at SITUACAO 1, so a late call does not
// cover an outcome already recorded. The version in DOC_ENVIOS stays pending and can be resumed.
bool GravaSemDesfechoDocumento(int modelo, int idDoc, const QString& motivo)
{
    const QString tabela = TabelaDoDocumentoFiscal(modelo);
    if (tabela.isEmpty() || idDoc <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("UPDATE ") + tabela +
             QStringLiteral(" SET CSTAT = 0, XMOTIVO = :XMOTIVO WHERE ID = :ID AND SITUACAO = 1 RETURNING ID"));
    PoeTextoOuNulo(q, QStringLiteral("XMOTIVO"), Tools->LimpaTexto(motivo, true, 255));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idDoc);
    return RodaCondicional(db, QStringLiteral("GravaSemDesfechoDocumento"), __LINE__,
                           QStringLiteral("Erro ao gravar o documento enviado sem resposta!"));
}

// Test and take happen in a single UPDATE: of two stations trying together, only one gets true.
// False means the version is already settled, is held by a live process or is being written by
// another station.
bool TomaEnvioPendente(int idEnvio, int prazoSegundos)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("UPDATE DOC_ENVIOS E SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = :POSSE WHERE ID = :ID "
                            "AND RESULTADO = 0 AND NOT ") +
             PosseDocumentoViva() + QStringLiteral(" RETURNING ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
    q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDoProcesso());
    q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
    return RodaCondicional(db, QStringLiteral("TomaEnvioPendente"), __LINE__,
                           QStringLiteral("Erro ao tomar o documento enviado sem resposta!"));
}

void SoltaEnvioPendente(int idEnvio)
{
    if (idEnvio <= 0) return;
    TQuorDB db;
    db.Query.SetSQL(
        QStringLiteral("UPDATE DOC_ENVIOS SET TENTATIVA = NULL WHERE ID = :ID AND RESULTADO = 0 RETURNING ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idEnvio);
    // The result is ignored: if the version was settled in the meantime, there is nothing left to
    // release.
    RodaCondicional(db, QStringLiteral("SoltaEnvioPendente"), __LINE__,
                    QStringLiteral("Erro ao soltar o documento enviado sem resposta!"));
}

bool MarcaReenvioDocumento(int idEnvio)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    // Model 0 is enough here because MarcaReenvioDaVersao uses only the table name of the log; the
    // version is found by its ID. The same holds for GravaResultadoEnvioDocumento.
    return RodaCondicional(db, QStringLiteral("MarcaReenvioDocumento"), __LINE__,
                           QStringLiteral("Erro ao gravar o reenvio do documento!"),
                           [&db, idEnvio] { return MarcaReenvioDaVersao(db, DiarioDeEnviosDoDocumento(0), idEnvio); });
}

bool GravaResultadoEnvioDocumento(int idEnvio, int resultado, int cStat, const QString& xMotivo,
                                  const QString& nProt)
{
    if (idEnvio <= 0) return false;
    TQuorDB db;
    // O desfecho solta a posse da tentativa.
    return RodaCondicional(db, QStringLiteral("GravaResultadoEnvioDocumento"), __LINE__,
                           QStringLiteral("Erro ao gravar o desfecho do envio do documento!"), [&] {
                               return GravaDesfechoDaVersao(db, DiarioDeEnviosDoDocumento(0), idEnvio, resultado,
                                                            cStat, xMotivo, nProt, true);
                           });
}

// Gives the same outcome to all pending versions of the document, except those a live process
// still holds, since that transmission may yet get its own answer. Returns how many were settled.
int ResolvePendentesDoDocumento(int modelo, int idDoc, int resultado, int cStat, const QString& xMotivo,
                                int prazoSegundos)
{
    if (idDoc <= 0 || TabelaDoDocumentoFiscal(modelo).isEmpty()) return 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, Classe, QStringLiteral("ResolvePendentesDoDocumento"), __LINE__,
                        QStringLiteral("Erro ao gravar o desfecho do envio do documento!"), 0, [&] {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE DOC_ENVIOS E SET RESULTADO = :RESULTADO, CSTAT = :CSTAT, XMOTIVO = :XMOTIVO, "
                                "TENTATIVA = NULL WHERE ID_DOC = :ID_DOC AND MODELO IN (") +
                 ModelosDaTabela(modelo) + QStringLiteral(") AND RESULTADO = 0 AND NOT ") + PosseDocumentoViva());
        q.ParamByName(QStringLiteral("RESULTADO")).SetInteger(resultado);
        if (cStat > 0) q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
        else q.ParamByName(QStringLiteral("CSTAT")).Clear();
        PoeTextoOuNulo(q, QStringLiteral("XMOTIVO"), MotivoDaVersao(xMotivo));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
        q.ExecSQL();
        const int quantas = int(q.RowsAffected());
        transacao.Confirma();
        return quantas;
    });
}

// Releases the pending versions that no live process holds, keeping them pending. The return value
// is not the number released but how many are still pending, including those held by a live
// process.
int SoltaPendentesNaoRecebidos(int modelo, int idDoc, int prazoSegundos)
{
    if (idDoc <= 0 || TabelaDoDocumentoFiscal(modelo).isEmpty()) return 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    return RodaNoDiario(db, Classe, QStringLiteral("SoltaPendentesNaoRecebidos"), __LINE__,
                        QStringLiteral("Erro ao gravar o desfecho do envio do documento!"), 0, [&] {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("UPDATE DOC_ENVIOS E SET TENTATIVA = NULL WHERE ID_DOC = :ID_DOC AND MODELO IN (") +
                 ModelosDaTabela(modelo) + QStringLiteral(") AND RESULTADO = 0 AND TENTATIVA IS NOT NULL AND NOT ") +
                 PosseDocumentoViva());
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.ParamByName(QStringLiteral("PRAZO")).SetInteger(prazoSegundos);
        q.ExecSQL();
        // The count runs inside the same transaction, so it sees the state this update leaves. The
        // new SQL replaces the previous one, so :ID_DOC has to be bound again.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM DOC_ENVIOS WHERE ID_DOC = :ID_DOC AND MODELO IN (") +
                 ModelosDaTabela(modelo) + QStringLiteral(") AND RESULTADO = 0"));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.Open();
        const int quantas = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
        return quantas;
    });
}

// Tells how many seconds remain until the pending versions can be taken. MIN picks the most recent
// attempt, the last to expire: with a deadline of 120 and attempts 45 and 80 seconds old, the
// answer is 120 - 45 = 75.
int SegundosParaRetomarDocumento(int modelo, int idDoc, int prazoSegundos)
{
    if (idDoc <= 0 || TabelaDoDocumentoFiscal(modelo).isEmpty()) return 0;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        q.SetSQL(QStringLiteral("SELECT MIN(DATEDIFF(SECOND FROM E.TENTATIVA TO CURRENT_TIMESTAMP)) FROM DOC_ENVIOS E "
                                "WHERE E.ID_DOC = :ID_DOC AND E.MODELO IN (") +
                 ModelosDaTabela(modelo) + QStringLiteral(") AND E.RESULTADO = 0 AND E.TENTATIVA IS NOT NULL AND ") +
                 PosseVivaNoServidor(QStringLiteral("E.POSSE")));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.Open();
        const bool nenhuma = q.Eof() || q.Fields(0).IsNull();
        // With no live possession, the whole deadline counts as elapsed and the result is 0,
        // meaning it can be resumed now.
        const qint64 passados = nenhuma ? qint64(prazoSegundos) : qint64(q.Fields(0).AsInteger());
        q.Close();
        db.Conexao.Commit();
        // An attempt older than the deadline would give a negative number; the floor of 0 keeps
        // the result usable as a wait. The subtraction is done in 64 bits so it cannot overflow an
        // int.
        return int(std::max<qint64>(0, qint64(prazoSegundos) - passados));
    } catch (const std::exception& e) {
        Falha(db, QStringLiteral("SegundosParaRetomarDocumento"), __LINE__,
              QStringLiteral("Erro ao ler a posse da transmissão do documento!"), e);
    }
}

std::vector<TEnvioDocumento> EnviosDoDocumento(int modelo, int idDoc)
{
    return Le(modelo, idDoc, QString());
}

// Of several pending versions it delivers the newest, the one with the highest ID. When it returns
// false, envio is left untouched.
bool EnvioPendenteDoDocumento(int modelo, int idDoc, TEnvioDocumento& envio)
{
    const auto lista = Le(modelo, idDoc, QStringLiteral(" AND RESULTADO = 0"));
    if (lista.empty()) return false;
    envio = lista.back();
    return true;
}

// Finds which sent version carries a given digest. The key narrows the search only when supplied,
// and the SQL fragment and the bound parameter follow the same test on c, so they stay in step. An
// empty digest finds nothing; if the digest repeats, the newest version is returned.
bool EnvioDoDocumentoComDigest(int modelo, int idDoc, const QString& chave, const QString& digest,
                               TEnvioDocumento& envio)
{
    const QString d = digest.trimmed();
    if (d.isEmpty()) return false;
    const QString c = chave.trimmed();
    const auto lista = Le(modelo, idDoc,
                          c.isEmpty() ? QStringLiteral(" AND DIGEST = :DIGEST")
                                      : QStringLiteral(" AND DIGEST = :DIGEST AND CHAVE = :CHAVE"),
                          c, d);
    if (lista.empty()) return false;
    envio = lista.back();
    return true;
}

bool DocumentoComEnvioPendente(int modelo, int idDoc)
{
    TEnvioDocumento envio;
    return EnvioPendenteDoDocumento(modelo, idDoc, envio);
}

// Inserts a pending version with neither TENTATIVA nor POSSE, because no process is transmitting
// it; with TENTATIVA null, TomaEnvioPendente can take it without waiting for the deadline. It uses
// the caller's connection and does not confirm, so it stands or falls with the rest of the
// caller's transaction.
void GravaVersaoImportadaAConfirmar(TQuorDB& db, int modelo, int idDoc, const QString& chave, const QDateTime& emissao,
                                    const QString& digest, const QString& xml)
{
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("INSERT INTO DOC_ENVIOS (MODELO, ID_DOC, CHAVE, EMISSAO, REGISTRO, DIGEST, XML, RESULTADO) "
                            "VALUES (:MODELO, :ID_DOC, :CHAVE, :EMISSAO, CURRENT_TIMESTAMP, :DIGEST, :XML, 0)"));
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
    q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    q.ParamByName(QStringLiteral("EMISSAO")).SetDateTime(emissao);
    q.ParamByName(QStringLiteral("DIGEST")).SetString(digest);
    q.ParamByName(QStringLiteral("XML")).SetString(xml);
    q.ExecSQL();
}
