/*
 * Records, removes and lists the documents an NF refers to (NF_REF) and the events that happened
 * to it (NF_EVENTOS). Callers reach the two models through the factories at the end, or read
 * references on a connection of their own through ReferenciasDaNF. A reference is validated and
 * cleaned first, then inserted by one shared routine that passes through the note's editing
 * helper; an event is inserted and committed directly, without that helper. Refused input ends in
 * a warning and false, or in a neutral value, while a database exception goes to Falha. The catch
 * blocks have no return after that call, so they depend on Falha not coming back.
 */
#include "issuing/nfe/model.nf_ref.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "platform/EstadosBR.h"

#include <QStandardItemModel>

#include <functional>
#include <optional>

using namespace NFComum;

namespace {

const QString ClasseRef = QStringLiteral("TNFRefModel");
// One phrase serves all four kinds of reference, since InsereRef is where their database errors
// are caught; the metodo argument is what tells them apart.
const QString FraseAdiciona = QStringLiteral("Erro ao adicionar o documento referenciado à NF!");

// Fixes the class name for the warnings. The line number stays a parameter because __LINE__
// expands where it is written: taken in here, it would be the same for each warning.
void AvisoRef(const QString& metodo, int linha, const QString& mensagem)
{
    AvisoNF(ClasseRef, metodo, linha, mensagem);
}

// Insere a referência montada pelo chamador (parâmetros já postos menos ID_NF).
bool InsereRef(int idNF, const QString& metodo, const QString& sql,
               const std::function<void(TQuorQuery&)>& parametros)
{
    // Declared outside the try so that the catch can still hand the connection to Falha.
    TQuorDB db;
    try {
        // The lambda does not commit; its true is the result handed to GravaNaNFEmEdicao, which
        // surrounds the write. Issuing the INSERT outside this call would skip whatever the helper
        // does for a note being edited.
        return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
            TQuorQuery& q = db.Query;
            q.SetSQL(sql);
            // The parameters belong to the statement just set, so SetSQL has to come first. ID_NF
            // is filled here, from the same idNF given to the helper, so the row cannot end up
            // under a different note than the one the helper was asked about.
            q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
            parametros(q);
            q.ExecSQL();
            return true;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseRef, metodo, __LINE__, FraseAdiciona, e);
    }
}

// Modelo, série e número de um documento em papel (NF e NF de produtor).
bool ConfereModeloSerieNumero(const QString& metodo, const QString& modelo, int serie, int nnf)
{
    // Blanks at the ends do not count here, nor in the two character limit below, so " 1A " passes
    // as two characters. The callers must therefore store modelo.trimmed() as well, or the value
    // saved would not be the one checked.
    if (modelo.trimmed().isEmpty()) {
        AvisoRef(metodo, __LINE__, QStringLiteral("Informe o modelo do documento referenciado!"));
        return false;
    }
    if (modelo.trimmed().size() > 2) {
        AvisoRef(metodo, __LINE__, QStringLiteral("O modelo do documento referenciado tem no máximo 2 caracteres!"));
        return false;
    }
    // Zero is a valid series, but not a valid number in the next check. The upper limits, 999 and
    // 999999999, are also what keeps the values within the VARCHAR(3) and VARCHAR(9) casts used by
    // get.
    if (serie < 0 || serie > 999) {
        AvisoRef(metodo, __LINE__, QStringLiteral("A série do documento referenciado tem que estar entre 0 e 999!"));
        return false;
    }
    if (nnf < 1 || nnf > 999999999) {
        AvisoRef(metodo, __LINE__,
                 QStringLiteral("O número do documento referenciado tem que estar entre 1 e 999999999!"));
        return false;
    }
    return true;
}

// Each kind of reference has its TIPO and its own set of columns: 1 and 4 are identified by access
// key, 2 by the data of a paper NF, 3 by the same data plus the producer's IE, and 5 by the ECF
// and COO numbers. An insert names just the columns of its kind. A new kind needs an insert here
// and a branch in both CASE expressions of get, otherwise it is listed as '?' with the paper
// document description.
class TNFRefModel final : public INFRefModel {
public:
    // Conexão do chamador para get (nula: a própria).
    TQuorDB* Leitura = nullptr;

    bool adicionaChave(int idNF, int tipo, const QString& chave) override
    {
        const QString m = QStringLiteral("adicionaChave");
        if (idNF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a NF do documento referenciado!"));
            return false;
        }
        // Only these two types are stored by key; 2, 3 and 5 have methods of their own. The list
        // must match the IN (1, 4) in get, which decides when CHAVE is shown as the description.
        if (tipo != 1 && tipo != 4) {
            AvisoRef(m, __LINE__, QStringLiteral("Tipo de referência por chave inválido!"));
            return false;
        }
        // From here on only the extracted key counts: it is what gets measured, validated and
        // stored, not the text as typed. The size in the message below is therefore the extracted
        // one, such as 43 when one character is missing.
        const QString c = ExtraiChaveNF(chave);
        if (c.size() != 44) {
            AvisoRef(m, __LINE__,
                     QStringLiteral("A chave de acesso tem que ter 44 caracteres (a informada tem %1)!").arg(c.size()));
            return false;
        }
        // Runs after the length check so that a key cut short gets the message with its size,
        // instead of this broader one about its contents.
        if (!ChaveAcessoValida(c)) {
            AvisoRef(m, __LINE__,
                     QStringLiteral("Chave de acesso inválida! Confira os 44 caracteres — o dígito verificador, o "
                                    "código da UF, o mês/ano de emissão ou o CNPJ/CPF do emitente não conferem."));
            return false;
        }
        return InsereRef(idNF, m, QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE)\nVALUES (:ID_NF, :TIPO, :CHAVE)"),
                         [&](TQuorQuery& q) {
                             q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
                             q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
                         });
    }

    bool adicionaNF(int idNF, int cUF, const QDate& emissao, const QString& cnpj, const QString& modelo, int serie,
                    int nnf) override
    {
        const QString m = QStringLiteral("adicionaNF");
        if (idNF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a NF do documento referenciado!"));
            return false;
        }
        if (cUF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a UF do emitente do documento referenciado!"));
            return false;
        }
        // The whole date is required although only year and month are stored; an invalid QDate
        // would format as an empty AAMM.
        if (!emissao.isValid()) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a data de emissão do documento referenciado!"));
            return false;
        }
        const QString doc = Tools->LimpaDoc(cnpj);
        // The length is taken after cleaning, so a CNPJ typed with punctuation is accepted. Only
        // 14 characters pass: an issuer with a CPF belongs in adicionaNFP, which takes 11 as well.
        if (doc.size() != 14) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe o CNPJ do emitente do documento referenciado!"));
            return false;
        }
        // The check has already shown its own warning, so nothing more is reported here.
        if (!ConfereModeloSerieNumero(m, modelo, serie, nnf)) return false;
        return InsereRef(idNF, m,
                         QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CUF, AAMM, CNPJCPF, MODELO, SERIE, NNF)\n"
                                        "VALUES (:ID_NF, :TIPO, :CUF, :AAMM, :CNPJCPF, :MODELO, :SERIE, :NNF)"),
                         [&](TQuorQuery& q) {
                             q.ParamByName(QStringLiteral("TIPO")).SetInteger(2);
                             q.ParamByName(QStringLiteral("CUF")).SetInteger(cUF);
                             // Year first, two digits each: an issue date of 5 March 2024 is
                             // stored as "2403".
                             q.ParamByName(QStringLiteral("AAMM")).SetString(emissao.toString(QStringLiteral("yyMM")));
                             q.ParamByName(QStringLiteral("CNPJCPF")).SetString(doc);
                             q.ParamByName(QStringLiteral("MODELO")).SetString(modelo.trimmed());
                             q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
                             q.ParamByName(QStringLiteral("NNF")).SetInteger(nnf);
                         });
    }

    bool adicionaNFP(int idNF, int cUF, const QDate& emissao, const QString& cnpjCpf, const QString& ie,
                     const QString& modelo, int serie, int nnf) override
    {
        const QString m = QStringLiteral("adicionaNFP");
        if (idNF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a NF do documento referenciado!"));
            return false;
        }
        if (cUF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a UF do produtor rural!"));
            return false;
        }
        if (!emissao.isValid()) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a data de emissão do documento referenciado!"));
            return false;
        }
        const QString doc = Tools->LimpaDoc(cnpjCpf);
        // A rural producer may be a person or a company, so both the 11 characters of a CPF and
        // the 14 of a CNPJ are accepted. CNPJCPF holds either one, and its length is what
        // distinguishes them later.
        if (doc.size() != 11 && doc.size() != 14) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe o CPF ou o CNPJ do produtor rural!"));
            return false;
        }
        // Both checks below look at the cleaned registration, and that same text is stored.
        // Something typed that leaves nothing after cleaning is refused as if the field had been
        // empty.
        const QString inscricao = Tools->SoNumeros(ie, true);
        if (inscricao.isEmpty()) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a inscrição estadual do produtor rural!"));
            return false;
        }
        if (inscricao.size() > 14) {
            AvisoRef(m, __LINE__, QStringLiteral("A inscrição estadual do produtor rural tem no máximo 14 dígitos!"));
            return false;
        }
        if (!ConfereModeloSerieNumero(m, modelo, serie, nnf)) return false;
        return InsereRef(idNF, m,
                         QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CUF, AAMM, CNPJCPF, IE, MODELO, SERIE, NNF)\n"
                                        "VALUES (:ID_NF, :TIPO, :CUF, :AAMM, :CNPJCPF, :IE, :MODELO, :SERIE, :NNF)"),
                         [&](TQuorQuery& q) {
                             q.ParamByName(QStringLiteral("TIPO")).SetInteger(3);
                             q.ParamByName(QStringLiteral("CUF")).SetInteger(cUF);
                             q.ParamByName(QStringLiteral("AAMM")).SetString(emissao.toString(QStringLiteral("yyMM")));
                             q.ParamByName(QStringLiteral("CNPJCPF")).SetString(doc);
                             q.ParamByName(QStringLiteral("IE")).SetString(inscricao);
                             q.ParamByName(QStringLiteral("MODELO")).SetString(modelo.trimmed());
                             q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
                             q.ParamByName(QStringLiteral("NNF")).SetInteger(nnf);
                         });
    }

    bool adicionaECF(int idNF, const QString& ecfModelo, const QString& nECF, const QString& nCOO) override
    {
        const QString m = QStringLiteral("adicionaECF");
        if (idNF <= 0) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe a NF do documento referenciado!"));
            return false;
        }
        // Normalised before comparing and stored that way, so " 2b " is accepted and saved as
        // "2B".
        const QString modelo = ecfModelo.trimmed().toUpper();
        if (modelo != QLatin1String("2B") && modelo != QLatin1String("2C") && modelo != QLatin1String("2D")) {
            AvisoRef(m, __LINE__, QStringLiteral("O modelo do cupom fiscal tem que ser 2B, 2C ou 2D!"));
            return false;
        }
        // The ECF and COO numbers are kept as text, and their limits, 3 and 6, count characters
        // after cleaning rather than comparing a numeric value.
        const QString ecf = Tools->SoNumeros(nECF, true);
        if (ecf.isEmpty()) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe o número de ordem do ECF!"));
            return false;
        }
        if (ecf.size() > 3) {
            AvisoRef(m, __LINE__, QStringLiteral("O número de ordem do ECF tem no máximo 3 dígitos!"));
            return false;
        }
        const QString coo = Tools->SoNumeros(nCOO, true);
        if (coo.isEmpty()) {
            AvisoRef(m, __LINE__, QStringLiteral("Informe o número do contador de ordem de operação (COO)!"));
            return false;
        }
        if (coo.size() > 6) {
            AvisoRef(m, __LINE__,
                     QStringLiteral("O número do contador de ordem de operação (COO) tem no máximo 6 dígitos!"));
            return false;
        }
        return InsereRef(idNF, m,
                         QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, ECF_MODELO, NECF, NCOO)\n"
                                        "VALUES (:ID_NF, :TIPO, :ECF_MODELO, :NECF, :NCOO)"),
                         [&](TQuorQuery& q) {
                             q.ParamByName(QStringLiteral("TIPO")).SetInteger(5);
                             q.ParamByName(QStringLiteral("ECF_MODELO")).SetString(modelo);
                             q.ParamByName(QStringLiteral("NECF")).SetString(ecf);
                             q.ParamByName(QStringLiteral("NCOO")).SetString(coo);
                         });
    }

    bool remove(int id) override
    {
        if (id <= 0) {
            AvisoRef(QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o documento referenciado a remover!"));
            return false;
        }
        TQuorDB db;
        try {
            // Only the id of the reference is known at this point, so the helper receives the
            // table name and that id in place of an idNF. The second argument it passes to the
            // lambda is not needed, because the DELETE goes by the row's own id.
            return GravaNaNFPeloFilho(db, QStringLiteral("NF_REF"), id, [&](TTransacao&, int) {
                db.Query.SetSQL(QStringLiteral("DELETE FROM NF_REF WHERE ID = :ID"));
                db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseRef, QStringLiteral("remove"), __LINE__,
                  QStringLiteral("Erro ao remover o documento referenciado da NF!"), e);
        }
    }

    bool removeTodas(int idNF) override
    {
        // Unlike the other writes, an invalid note is refused without a warning.
        if (idNF <= 0) return false;
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                db.Query.SetSQL(QStringLiteral("DELETE FROM NF_REF WHERE ID_NF = :ID_NF"));
                db.Query.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                db.Query.ExecSQL();
                // True also when the note had no references: the number of deleted rows is not
                // looked at.
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseRef, QStringLiteral("removeTodas"), __LINE__,
                  QStringLiteral("Erro ao limpar os documentos referenciados da NF!"), e);
        }
    }

    void get(QStandardItemModel& dados, int idNF) override
    {
        // The optional stays empty when the caller lent a connection, so a second one is not
        // opened and the read happens in the caller's transaction. Otherwise emplace creates one
        // and returns a reference to it. It must be declared before db and live as long, since db
        // may refer to the object inside it.
        std::optional<TQuorDB> propria;
        TQuorDB& db = Leitura ? *Leitura : propria.emplace();
        try {
            TQuorQuery& q = db.Query;
            // SEQ is numbered by the same R.ID order that sorts the result, so ids 7, 9 and 12
            // come out as 1, 2 and 3. In DESCRICAO each part goes through COALESCE because joining
            // a NULL with || makes the whole text NULL in standard SQL. A type 2 row with model
            // 01, series 1 and number 123 reads "Mod. 01  Serie 1  No 123  Doc. " followed by the
            // CNPJ.
            q.SetSQL(QStringLiteral(
                "SELECT ROW_NUMBER() OVER(ORDER BY R.ID) AS SEQ, R.ID, R.TIPO,\n"
                "       CASE R.TIPO\n"
                "         WHEN 1 THEN 'NF-e / NFC-e'\n"
                "         WHEN 2 THEN 'NF modelo 1/1A/2'\n"
                "         WHEN 3 THEN 'NF de produtor rural'\n"
                "         WHEN 4 THEN 'CT-e'\n"
                "         WHEN 5 THEN 'Cupom fiscal (ECF)'\n"
                "         ELSE '?'\n"
                "       END AS TIPO_DESCR,\n"
                "       CASE\n"
                "         WHEN R.TIPO IN (1, 4) THEN COALESCE(R.CHAVE, '')\n"
                "         WHEN R.TIPO = 5 THEN 'ECF ' || COALESCE(R.NECF, '') ||\n"
                "              '  COO ' || COALESCE(R.NCOO, '')\n"
                "         ELSE 'Mod. ' || COALESCE(R.MODELO, '') ||\n"
                "              '  Serie ' || CAST(COALESCE(R.SERIE, 0) AS VARCHAR(3)) ||\n"
                "              '  No ' || CAST(COALESCE(R.NNF, 0) AS VARCHAR(9)) ||\n"
                "              '  Doc. ' || COALESCE(R.CNPJCPF, '')\n"
                "       END AS DESCRICAO,\n"
                "       R.CHAVE, R.CUF, R.AAMM, R.CNPJCPF, R.IE, R.MODELO, R.SERIE, R.NNF,\n"
                "       R.ECF_MODELO, R.NECF, R.NCOO\n"
                "FROM NF_REF R\n"
                "WHERE R.ID_NF = :IDNF\n"
                "ORDER BY R.ID"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.Open();
            // The rows are copied out while the query is still open; a connection created here
            // ends with the method.
            ListaCadastro::CopiaParaDados(q, dados);
        } catch (const std::exception& e) {
            // Falha receives whichever connection was in use, including the one lent by the
            // caller.
            Falha(db, ClasseRef, QStringLiteral("get"), __LINE__,
                  QStringLiteral("Erro ao listar os documentos referenciados da NF!"), e);
        }
    }
};

// ---------------------------------------------------------------------------

const QString ClasseEvento = QStringLiteral("TNFEventoModel");

// Keeps a history rather than editable note data: it offers no removal or update, and an event may
// exist without an NF. Such an event has a NULL ID_NF, so get, existe and proximaSequencia do not
// find it; xml and idNF, which go by the event's own id, do.
class TNFEventoModel final : public INFEventoModel {
public:
    bool adiciona(int idNF, int tipo, int sequencia, const QDateTime& dataHora, int tpAmb, const QString& chave,
                  const QString& descr, const QString& nProt, int cStat, const QString& xMotivo,
                  const QString& xml) override
    {
        // The type is the one mandatory field. Other missing values are stored as NULL or replaced
        // by a default instead of being refused.
        if (tipo <= 0) {
            AvisoNF(ClasseEvento, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Informe o tipo do evento da NF!"));
            return false;
        }
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            q.SetSQL(QStringLiteral(
                "INSERT INTO NF_EVENTOS\n"
                "  (ID_NF, TIPO, SEQUENCIA, DATA_HORA, TPAMB, CHAVE, DESCR, NPROT, CSTAT, XMOTIVO, XML)\n"
                "VALUES\n"
                "  (:ID_NF, :TIPO, :SEQUENCIA, :DATA_HORA, :TPAMB, :CHAVE, :DESCR, :NPROT, :CSTAT, :XMOTIVO, :XML)"));
            // Writes NULL for a blank text. The caller decides what is blank from the raw
            // argument, before cleaning, and the cleaned value is computed in either case. It
            // works on the current statement of q, so it can only be used after SetSQL.
            auto texto = [&q](const QString& nome, bool vazio, const QString& valor) {
                if (vazio) q.ParamByName(nome).Clear();
                else q.ParamByName(nome).SetString(valor);
            };
            if (idNF > 0) q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
            else q.ParamByName(QStringLiteral("ID_NF")).Clear();
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
            // No sequence is stored as NULL, not 0. existe turns that NULL back into 0 when
            // comparing, and MAX in proximaSequencia ignores it, so the three have to change
            // together.
            if (sequencia > 0) q.ParamByName(QStringLiteral("SEQUENCIA")).SetInteger(sequencia);
            else q.ParamByName(QStringLiteral("SEQUENCIA")).Clear();
            // A time is always written, because get sorts by this column. Without a valid one from
            // the caller, the current time given by AgoraNaUFDaEmpresa is used.
            q.ParamByName(QStringLiteral("DATA_HORA"))
                .SetDateTime(dataHora.isValid() ? dataHora : NFComum::AgoraNaUFDaEmpresa());
            q.ParamByName(QStringLiteral("TPAMB")).SetInteger(tpAmb);
            // The cuts at 44, 1000, 60 and 255 characters in these lines shorten long values
            // silently instead of refusing the event.
            texto(QStringLiteral("CHAVE"), chave.trimmed().isEmpty(), Tools->LimpaDoc(chave).left(44));
            texto(QStringLiteral("DESCR"), descr.trimmed().isEmpty(), Tools->LimpaTexto(descr, true, 1000));
            texto(QStringLiteral("NPROT"), nProt.trimmed().isEmpty(), Tools->SoNumeros(nProt, true).left(60));
            q.ParamByName(QStringLiteral("CSTAT")).SetInteger(cStat);
            texto(QStringLiteral("XMOTIVO"), xMotivo.trimmed().isEmpty(), Tools->LimpaTexto(xMotivo, true, 255));
            // Trimmed only to find out whether it is blank; the XML itself goes in untouched, so
            // that xml returns exactly the document received.
            texto(QStringLiteral("XML"), xml.trimmed().isEmpty(), xml);
            q.ExecSQL();
            // This insert does not go through the helper used by the references, so it has to be
            // confirmed here, and only after ExecSQL has succeeded.
            db.Conexao.Commit();
            return true;
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao gravar o evento da NF!"),
                  e);
        }
    }

    void get(QStandardItemModel& dados, int idNF) override
    {
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            // The latest event comes first, and the higher id wins when two share the same time.
            // The CAST and TRIM around the CASE remove the padding that labels of different
            // lengths may receive. The XML column is left out of the list and is read one event at
            // a time by xml.
            q.SetSQL(QStringLiteral("SELECT E.ID, E.DATA_HORA, E.TIPO,\n"
                                    "       TRIM(CAST(CASE E.TIPO\n"
                                    "              WHEN 1 THEN 'Cancelamento'\n"
                                    "              WHEN 2 THEN 'Carta de Correção'\n"
                                    "              WHEN 3 THEN 'Inutilização'\n"
                                    "              ELSE '-'\n"
                                    "            END AS VARCHAR(30))) AS TIPO_DESCR,\n"
                                    "       E.SEQUENCIA, E.CHAVE, E.DESCR, E.NPROT, E.CSTAT, E.XMOTIVO\n"
                                    "FROM NF_EVENTOS E\n"
                                    "WHERE E.ID_NF = :IDNF\n"
                                    "ORDER BY E.DATA_HORA DESC, E.ID DESC"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.Open();
            ListaCadastro::CopiaParaDados(q, dados);
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os eventos da NF!"), e);
        }
    }

    int proximaSequencia(int idNF, int tipo) override
    {
        // With no note or type to look up, the answer is that of a first event, without going to
        // the database.
        if (idNF <= 0 || tipo <= 0) return 1;
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            // COALESCE covers the note that has no event of this type yet: 0 + 1 gives 1. With
            // sequences 1 and 3 stored the result is 4, since gaps are not filled. The count is
            // separate for each type. Nothing is reserved: calling again before adiciona gives the
            // same number.
            q.SetSQL(QStringLiteral("SELECT COALESCE(MAX(E.SEQUENCIA), 0) AS ULTIMA\n"
                                    "FROM NF_EVENTOS E\n"
                                    "WHERE E.ID_NF = :IDNF AND E.TIPO = :TIPO"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
            q.Open();
            // No Eof check is needed, because an aggregate without GROUP BY returns one row even
            // when nothing matches.
            return q.FieldByName(QStringLiteral("ULTIMA")).AsInteger() + 1;
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("proximaSequencia"), __LINE__,
                  QStringLiteral("Erro ao apurar a sequência do evento da NF!"), e);
        }
    }

    QString xml(int id) override
    {
        if (id <= 0) return {};
        TQuorDB db;
        try {
            db.Query.SetSQL(QStringLiteral("SELECT E.XML FROM NF_EVENTOS E WHERE E.ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            // An unknown event gives an empty text, the same answer as an invalid id, so the
            // caller cannot tell the two apart.
            return db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("xml"), __LINE__, QStringLiteral("Erro ao ler o XML do evento da NF!"),
                  e);
        }
    }

    int idNF(int id) override
    {
        if (id <= 0) return -1;
        TQuorDB db;
        try {
            // COALESCE separates two cases: 0 means that the event exists but has no NF, while -1,
            // from the checks around it, means that there is no such event. Callers should treat
            // only a positive result as a note.
            db.Query.SetSQL(QStringLiteral("SELECT COALESCE(E.ID_NF, 0) FROM NF_EVENTOS E WHERE E.ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            return db.Query.Eof() ? -1 : db.Query.Fields(0).AsInteger();
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("idNF"), __LINE__, QStringLiteral("Erro ao ler o evento da NF!"), e);
        }
    }

    bool existe(int idNF, int tipo, int sequencia) override
    {
        if (idNF <= 0 || tipo <= 0) return false;
        TQuorDB db;
        try {
            TQuorQuery& q = db.Query;
            // Comparing with COALESCE(..., 0) lets sequencia 0 find events saved without a
            // sequence; a plain equality would never match their NULL. Since adiciona stores any
            // sequence below 1 as NULL, 0 is the value to ask for in that case.
            q.SetSQL(QStringLiteral("SELECT E.ID FROM NF_EVENTOS E\n"
                                    "WHERE E.ID_NF = :IDNF AND E.TIPO = :TIPO AND COALESCE(E.SEQUENCIA, 0) = :SEQ"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
            q.ParamByName(QStringLiteral("SEQ")).SetInteger(sequencia);
            q.Open();
            return !q.Eof();
        } catch (const std::exception& e) {
            Falha(db, ClasseEvento, QStringLiteral("existe"), __LINE__, QStringLiteral("Erro ao conferir o evento da NF!"),
                  e);
        }
    }
};

} // namespace

QString ExtraiChaveNF(const QString& texto)
{
    // Cleans first and then takes off the prefix, so the prefix is looked for in text without the
    // typed formatting. The length is not checked here; adicionaChave does that and refuses
    // anything other than 44 characters.
    return RetirarPrefixoChave(Tools->LimpaDoc(texto));
}

void ReferenciasDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF)
{
    TNFRefModel m;
    // Must be set before get, which would otherwise open a connection of its own and read outside
    // the caller's transaction. The model ends with this function, so the borrowed pointer does
    // not outlive the call.
    m.Leitura = &db;
    m.get(dados, idNF);
}

// Leitura stays null in a model created here, so each get uses its own connection.
std::shared_ptr<INFRefModel> NovoNFRefModel() { return std::make_shared<TNFRefModel>(); }
std::shared_ptr<INFEventoModel> NovoNFEventoModel() { return std::make_shared<TNFEventoModel>(); }
