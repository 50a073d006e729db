/*
 * Stores and reads the event rows of a fiscal document, with the SQL assembled from the table and
 * column names in m_Tabela and the values bound as parameters. Each operation opens its own
 * TQuorDB, so nothing is shared between calls except that description of the table. A failure
 * inside a try block goes to DocumentoComum::Falha, which rolls back and throws, so those methods
 * need no return after the catch. An event stored without a sequence is held as NULL, and
 * proximaSequencia and existe both depend on that convention.
 */
#include "issuing/documento/model.doc_evento.h"

#include "data/QuorConfigPapel.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorTypes.h"
#include "issuing/documento/model.documento_base.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/EstadosBR.h"

#include <QStandardItemModel>

namespace documento {

namespace {

// The blank test looks at the original text, not at the cleaned value that is stored: "   " gives
// NULL, while any other text stores whatever the cleaning returned.
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& original, const QString& valor)
{
    if (original.trimmed().isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// Agora no relógio do estado da empresa (a máquina pode estar em outro fuso).
QDateTime AgoraNoEstado()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const QDateTime local = DataHoraNaUF(Config ? Config->GetUF() : QString(), QDateTime::currentDateTimeUtc());
    // Rebuilding from date and time drops the zone and keeps only the clock reading: 14:00 in the
    // company's state stays 14:00 even when the machine's own zone says 15:00.
    return QDateTime(local.date(), local.time());
}

} // namespace

// The phrases are UTF-8 literals with accents, hence fromUtf8; %1 takes the document name, so
// "Informe o %1 do evento!" becomes "Informe o CT-e do evento!".
QString TDocEventoModel::Frase(const char* texto) const
{
    return QString::fromUtf8(texto).arg(m_Tabela.Documento);
}

bool TDocEventoModel::adiciona(int idDoc, int tipo, int sequencia, const QDateTime& momento, int tpAmb,
                               const QString& chave, const QString& descricao, const QString& protocolo, int cStat,
                               const QString& motivo, const QString& xml)
{
    // Both checks run before a database object exists, so a refusal shows a notice and returns
    // false with nothing to undo.
    if (tipo < 1) {
        DocumentoComum::Aviso(m_Tabela.Classe, QStringLiteral("adiciona"), __LINE__,
                              Frase("Informe o tipo do evento do %1!"));
        return false;
    }
    if (idDoc < 1) {
        DocumentoComum::Aviso(m_Tabela.Classe, QStringLiteral("adiciona"), __LINE__, Frase("Informe o %1 do evento!"));
        return false;
    }
    // Declared outside the try so that the catch can still hand it to Falha for the rollback.
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO ") + m_Tabela.Tabela);
        q.AddSQL(QStringLiteral("  (") + m_Tabela.Coluna +
                 QStringLiteral(", TIPO, SEQUENCIA, DATA_HORA, TPAMB, CHAVE, DESCR, NPROT, CSTAT, XMOTIVO, XML)"));
        q.AddSQL(QStringLiteral("VALUES"));
        q.AddSQL(QStringLiteral(
            "  (:ID_DOC, :TIPO, :SEQUENCIA, :DATA_HORA, :TPAMB, :CHAVE, :DESCR, :NPROT, :CSTAT, :XMOTIVO, :XML)"));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        // Zero and negative numbers become NULL, which MAX skips in proximaSequencia and existe
        // reads as 0.
        if (sequencia > 0) q.ParamByName(QStringLiteral("SEQUENCIA")).SetInteger(sequencia);
        else q.ParamByName(QStringLiteral("SEQUENCIA")).Clear();
        q.ParamByName(QStringLiteral("DATA_HORA")).SetDateTime(momento.isValid() ? momento : AgoraNoEstado());
        q.ParamByName(QStringLiteral("TPAMB")).SetInteger(tpAmb);
        TextoOuNulo(q, QStringLiteral("CHAVE"), chave, Tools->LimpaDoc(chave).left(44));
        TextoOuNulo(q, QStringLiteral("DESCR"), descricao, Tools->LimpaTexto(descricao, true, 1000));
        TextoOuNulo(q, QStringLiteral("NPROT"), protocolo, Tools->SoNumeros(protocolo, true).left(60));
        q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
        TextoOuNulo(q, QStringLiteral("XMOTIVO"), motivo, Tools->LimpaTexto(motivo, true, 255));
        // The same text is passed twice because the XML must be stored untouched: cleaning it like
        // the other fields could break a signature inside it.
        TextoOuNulo(q, QStringLiteral("XML"), xml, xml);
        q.ExecSQL();
        // The row counts as stored only after this; if the insert or the commit throws, true is
        // never returned.
        db.Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, m_Tabela.Classe, QStringLiteral("adiciona"), __LINE__,
                              Frase("Erro ao gravar o evento do %1!"), e);
    }
}

void TDocEventoModel::get(QStandardItemModel& dados, int idDoc)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT E.ID, E.DATA_HORA, E.TIPO,"));
        q.AddSQL(QStringLiteral("       TRIM(CAST(CASE E.TIPO"));
        q.AddSQL(QStringLiteral("              WHEN 1 THEN 'Cancelamento'"));
        // Evento2 goes into the SQL as a quoted literal, not as a parameter, so it must contain no
        // apostrophe and must fit the VARCHAR(30) of the cast.
        q.AddSQL(QStringLiteral("              WHEN 2 THEN '") + m_Tabela.Evento2 + QLatin1Char('\''));
        q.AddSQL(QStringLiteral("              ELSE '-'"));
        q.AddSQL(QStringLiteral("            END AS VARCHAR(30))) AS TIPO_DESCR,"));
        q.AddSQL(QStringLiteral("       E.SEQUENCIA, E.CHAVE, E.DESCR, E.NPROT, E.CSTAT, E.XMOTIVO"));
        q.AddSQL(QStringLiteral("FROM ") + m_Tabela.Tabela + QStringLiteral(" E"));
        q.AddSQL(QStringLiteral("WHERE E.") + m_Tabela.Coluna + QStringLiteral(" = :ID_DOC"));
        // ID breaks ties between events with the same DATA_HORA, keeping the order stable.
        q.AddSQL(QStringLiteral("ORDER BY E.DATA_HORA DESC, E.ID DESC"));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.Open();
        // The rows are copied out here because the query belongs to the local db and ends with
        // this call.
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, m_Tabela.Classe, QStringLiteral("get"), __LINE__,
                              Frase("Erro ao listar os eventos do %1!"), e);
    }
}

int TDocEventoModel::proximaSequencia(int idDoc, int tipo)
{
    if (idDoc < 1 || tipo < 1) return 1;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        // An aggregate without GROUP BY returns one row even when no event matches, so the field
        // can be read without testing Eof. Stored sequences 1, 2 and NULL give 2, and the method
        // returns 3; with no rows, COALESCE gives 0 and the result is 1.
        q.AddSQL(QStringLiteral("SELECT COALESCE(MAX(E.SEQUENCIA), 0) AS ULTIMA"));
        q.AddSQL(QStringLiteral("FROM ") + m_Tabela.Tabela + QStringLiteral(" E"));
        q.AddSQL(QStringLiteral("WHERE E.") + m_Tabela.Coluna + QStringLiteral(" = :ID_DOC AND E.TIPO = :TIPO"));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.Open();
        // This only reads: the number is not reserved, and a second call before adiciona stores
        // the event returns the same one.
        return q.Fields(0).AsInteger() + 1;
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, m_Tabela.Classe, QStringLiteral("proximaSequencia"), __LINE__,
                              Frase("Erro ao apurar a sequência do evento do %1!"), e);
    }
}

QString TDocEventoModel::xml(int id)
{
    if (id < 1) return QString();
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT E.XML FROM ") + m_Tabela.Tabela + QStringLiteral(" E WHERE E.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        // Unlike the MAX query, a lookup by ID may return no row, so Eof is tested before the
        // field is read.
        return q.Eof() ? QString() : q.Fields(0).AsString();
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, m_Tabela.Classe, QStringLiteral("xml"), __LINE__,
                              Frase("Erro ao ler o XML do evento do %1!"), e);
    }
}

bool TDocEventoModel::existe(int idDoc, int tipo, int sequencia)
{
    if (idDoc < 1 || tipo < 1) return false;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT E.ID FROM ") + m_Tabela.Tabela + QStringLiteral(" E"));
        // In SQL, NULL = 0 is not true, so COALESCE is what lets sequence 0 match a row stored
        // with NULL. An event added with sequence 0 is found by asking for 0, not for 1.
        q.AddSQL(QStringLiteral("WHERE E.") + m_Tabela.Coluna +
                 QStringLiteral(" = :ID_DOC AND E.TIPO = :TIPO AND COALESCE(E.SEQUENCIA, 0) = :SEQ"));
        q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(idDoc);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ParamByName(QStringLiteral("SEQ")).SetInteger(sequencia);
        q.Open();
        return !q.Eof();
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, m_Tabela.Classe, QStringLiteral("existe"), __LINE__,
                              Frase("Erro ao conferir o evento do %1!"), e);
    }
}

} // namespace documento
