/*
 * Loads, lists and saves tax rules in the TRIB table. The caller sets what an operation needs
 * through chained setters: find uses the ID, while salvar uses the mode and the rule object.
 * Saving checks the rule, picks the insert or update command and fills both from one routine. An
 * update succeeds only if the row still has the version that was loaded, so one user's save cannot
 * silently overwrite another's. After a confirmed save the cached TRIB list is cleared.
 */
#include "masterdata/model.trib.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/dbo.trib_colunas.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

namespace {

const QString ClasseTribModel = QStringLiteral("TTribModel");

// Uses the same parameter names as SqlAltera, so one routine fills both. A new column has to be
// added to both commands and to PreencheParametros. RETURNING hands back the new ID.
const QString SqlInsere = QStringLiteral(
    "INSERT INTO TRIB (DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, ICMS_RED_BC, ICMS_MVA,ICMS_ST_PORCENT, "
    "ICMS_ADREM_RET, FCP_PORCENT, FCP_ST_PORCENT, IPI_CST, IPI_CENQ, IPI_PORCENT, PIS_CST, PIS_PORCENT, COFINS_CST, "
    "COFINS_PORCENT, IBSCBS_CST, CCLASSTRIB, IBS_PORCENT, IBS_MUN_PORCENT, CBS_PORCENT, IBS_PREDALIQ, CBS_PREDALIQ, "
    "IS_CST, CCLASSTRIB_IS, IS_PORCENT, COMB_CPRODANP, COMB_PMIXGN, COMB_CODIF, COMB_QTEMP, COMB_UFCONS, COMB_PGLP, "
    "COMB_PGNN, COMB_PGNI, COMB_VPART, CIDE_PORCENT) VALUES (:DESCR, :CFOP, :ICMS_ORIGEM, :ICMS_CST, :ICMS_PORCENT, "
    ":ICMS_RED_BC, :ICMS_MVA, :ICMS_ST_PORCENT, :ICMS_ADREM_RET, :FCP_PORCENT, :FCP_ST_PORCENT, :IPI_CST, :IPI_CENQ, "
    ":IPI_PORCENT, :PIS_CST, :PIS_PORCENT, :COFINS_CST, :COFINS_PORCENT, :IBSCBS_CST, :CCLASSTRIB, :IBS_PORCENT, "
    ":IBS_MUN_PORCENT, :CBS_PORCENT, :IBS_PREDALIQ, :CBS_PREDALIQ, :IS_CST, :CCLASSTRIB_IS, :IS_PORCENT, "
    ":COMB_CPRODANP, :COMB_PMIXGN, :COMB_CODIF, :COMB_QTEMP, :COMB_UFCONS, :COMB_PGLP, :COMB_PGNN, :COMB_PGNI, "
    ":COMB_VPART, :CIDE_PORCENT) RETURNING ID");

// The version check and its increase happen in one command. If two users load version 4, the first
// save makes it 5; the second still asks for version 4, matches no row and is reported as a
// conflict.
const QString SqlAltera = QStringLiteral(
    "UPDATE TRIB SET DESCR = :DESCR, CFOP = :CFOP, ICMS_ORIGEM = :ICMS_ORIGEM, ICMS_CST = :ICMS_CST, "
    "ICMS_PORCENT = :ICMS_PORCENT, ICMS_RED_BC = :ICMS_RED_BC, ICMS_MVA = :ICMS_MVA, ICMS_ST_PORCENT = "
    ":ICMS_ST_PORCENT, ICMS_ADREM_RET = :ICMS_ADREM_RET, FCP_PORCENT = :FCP_PORCENT, FCP_ST_PORCENT = "
    ":FCP_ST_PORCENT, IPI_CST = :IPI_CST, IPI_CENQ = :IPI_CENQ, IPI_PORCENT = :IPI_PORCENT, PIS_CST = :PIS_CST, "
    "PIS_PORCENT = :PIS_PORCENT, COFINS_CST = :COFINS_CST, COFINS_PORCENT = :COFINS_PORCENT, IBSCBS_CST = "
    ":IBSCBS_CST, CCLASSTRIB = :CCLASSTRIB, IBS_PORCENT = :IBS_PORCENT, IBS_MUN_PORCENT = :IBS_MUN_PORCENT, "
    "CBS_PORCENT = :CBS_PORCENT, IBS_PREDALIQ = :IBS_PREDALIQ, CBS_PREDALIQ = :CBS_PREDALIQ,  COMB_CPRODANP = "
    ":COMB_CPRODANP, IS_CST = :IS_CST, CCLASSTRIB_IS = :CCLASSTRIB_IS, IS_PORCENT = :IS_PORCENT, COMB_PMIXGN = "
    ":COMB_PMIXGN, COMB_CODIF = :COMB_CODIF, COMB_QTEMP = :COMB_QTEMP, COMB_UFCONS = :COMB_UFCONS, COMB_PGLP = "
    ":COMB_PGLP, COMB_PGNN = :COMB_PGNN, COMB_PGNI = :COMB_PGNI, COMB_VPART = :COMB_VPART, CIDE_PORCENT = "
    ":CIDE_PORCENT, VERSAO = VERSAO + 1 WHERE ID = :ID AND VERSAO = :VERSAO RETURNING ID");

// Os 38 valores da regra, pelos nomes das colunas.
void PreencheParametros(TQuorQuery& q, const ITrib& t)
{
    // One helper for each kind of value: text, small integer and Currency. Column names are plain
    // ASCII, so fromLatin1 converts them exactly.
    auto texto = [&q](const char* nome, const QString& v) { q.ParamByName(QString::fromLatin1(nome)).SetString(v); };
    auto curto = [&q](const char* nome, int16_t v) { q.ParamByName(QString::fromLatin1(nome)).SetInteger(v); };
    auto valor = [&q](const char* nome, Currency v) { q.ParamByName(QString::fromLatin1(nome)).SetCurrency(v); };
    // ID and VERSAO are not filled here because the insert command has no such parameters; salvar
    // sets them for an update.
    texto("DESCR", t.GetDESCR());
    texto("CFOP", t.GetCFOP());
    curto("ICMS_ORIGEM", t.GetICMS_ORIGEM());
    curto("ICMS_CST", t.GetICMS_CST());
    valor("ICMS_PORCENT", t.GetICMS_PORCENT());
    valor("ICMS_RED_BC", t.GetICMS_RED_BC());
    valor("ICMS_MVA", t.GetICMS_MVA());
    valor("ICMS_ST_PORCENT", t.GetICMS_ST_PORCENT());
    valor("ICMS_ADREM_RET", t.GetICMS_ADREM_RET());
    valor("FCP_PORCENT", t.GetFCP_PORCENT());
    valor("FCP_ST_PORCENT", t.GetFCP_ST_PORCENT());
    curto("IPI_CST", t.GetIPI_CST());
    texto("IPI_CENQ", t.GetIPI_CENQ());
    valor("IPI_PORCENT", t.GetIPI_PORCENT());
    curto("PIS_CST", t.GetPIS_CST());
    valor("PIS_PORCENT", t.GetPIS_PORCENT());
    curto("COFINS_CST", t.GetCOFINS_CST());
    valor("COFINS_PORCENT", t.GetCOFINS_PORCENT());
    curto("IBSCBS_CST", t.GetIBSCBS_CST());
    texto("CCLASSTRIB", t.GetCCLASSTRIB());
    valor("IBS_PORCENT", t.GetIBS_PORCENT());
    valor("IBS_MUN_PORCENT", t.GetIBS_MUN_PORCENT());
    valor("CBS_PORCENT", t.GetCBS_PORCENT());
    valor("IBS_PREDALIQ", t.GetIBS_PREDALIQ());
    valor("CBS_PREDALIQ", t.GetCBS_PREDALIQ());
    curto("IS_CST", t.GetIS_CST());
    texto("CCLASSTRIB_IS", t.GetCCLASSTRIB_IS());
    valor("IS_PORCENT", t.GetIS_PORCENT());
    texto("COMB_CPRODANP", t.GetCOMB_CPRODANP());
    valor("COMB_PMIXGN", t.GetCOMB_PMIXGN());
    texto("COMB_CODIF", t.GetCOMB_CODIF());
    valor("COMB_QTEMP", t.GetCOMB_QTEMP());
    texto("COMB_UFCONS", t.GetCOMB_UFCONS());
    valor("COMB_PGLP", t.GetCOMB_PGLP());
    valor("COMB_PGNN", t.GetCOMB_PGNN());
    valor("COMB_PGNI", t.GetCOMB_PGNI());
    valor("COMB_VPART", t.GetCOMB_VPART());
    valor("CIDE_PORCENT", t.GetCIDE_PORCENT());
}

} // namespace

// One text for both ways salvar meets a conflict: the version no longer matches, or the database
// reports a lock conflict.
QString AvisoConflitoTrib()
{
    return QStringLiteral("Outro usuário alterou este registro enquanto você editava.") + QuebraMensagem +
           QStringLiteral("Recarregue o cadastro e salve novamente.");
}

// Replaces the caller's object with a new one before querying. If no row has FID, the result is a
// blank rule with ID 0, not a null pointer, so callers test the ID.
void TTribModel::find(std::shared_ptr<ITrib>& trib)
{
    trib = NovoTrib();
    trib->SetID(0);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT * FROM TRIB WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(FID);
        q.Open();
        if (!q.IsEmpty()) {
            q.First();
            auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
            trib->SetID(campo("ID").AsInteger());
            trib->SetDESCR(campo("DESCR").AsString());
            // The loaded version must travel with the object, since salvar compares it with the
            // row when updating.
            trib->SetVERSAO(campo("VERSAO").AsInteger());
            // The three readers are passed by position: text, small integer, Currency. They let
            // the shared column routine fill the rule without knowing about the query.
            PreencheTrib(*trib, {[&campo](const char* c) { return campo(c).AsString(); },
                                 [&campo](const char* c) { return int16_t(campo(c).AsInteger()); },
                                 [&campo](const char* c) { return campo(c).AsCurrency(); }});
        }
        q.Close();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseTribModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar trib!"), TextoErro(e));
    }
}

// The column names become part of the SQL text because names, unlike values, cannot be bound as
// parameters.
void TTribModel::get(QStandardItemModel& dados, const QStringList& campos)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Os campos vêm do programa; Selecao recusa o que não for nome de coluna.
        q.SetSQL(ListaCadastro::Selecao(campos) + QStringLiteral("\nFROM TRIB ORDER BY DESCR"));
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseTribModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar regras fiscais!"),
                        TextoErro(e));
    }
}

// 1 inserts and 2 updates. The value is not checked here; salvar refuses others.
ITribModel& TTribModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

// Used by find only; an update in salvar takes the ID from the rule object.
ITribModel& TTribModel::DefinirID(int id)
{
    FID = id;
    return *this;
}

// The model shares the object with the caller, so changes made to it before salvar are saved too.
ITribModel& TTribModel::DefinirTrib(std::shared_ptr<ITrib> trib)
{
    FTrib = std::move(trib);
    return *this;
}

// Returns false after a warning for a failed check or a conflict, and raises other database
// errors. Success must be read from the return value, since in mode 2 id already holds the rule's
// ID when the version check fails. The rule's own VERSAO is not increased here, so reload it with
// find before updating it again.
bool TTribModel::salvar(int& id)
{
    id = 0;
    // The line number comes from the caller, so the warning points to the check that failed and
    // not to this helper.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseTribModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FTrib) return aviso(__LINE__, QStringLiteral("A regra fiscal não foi informada para salvar!"));
    if (FTrib->GetDESCR().isEmpty())
        return aviso(__LINE__, QStringLiteral("É obrigatório ter uma descrição para essa regra!"));
    if (FModo != 1 && FModo != 2)
        return aviso(__LINE__, QStringLiteral("Modo de gravação da regra fiscal inválido!"));
    // O CFOP vai para cada item de nota emitida com a regra: sem um CFOP de
    // quatro dígitos a regra não é gravada (a nota sairia com um CFOP errado).
    if (FTrib->GetCFOP().size() != 4)
        return aviso(__LINE__, QStringLiteral("Selecione um CFOP da lista para a regra fiscal!"));

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(FModo == 1 ? SqlInsere : SqlAltera);
        PreencheParametros(q, *FTrib);
        if (FModo == 2) {
            // Only SqlAltera has these two parameters, so they are set in mode 2 alone.
            q.ParamByName(QStringLiteral("ID")).SetInteger(FTrib->GetID());
            q.ParamByName(QStringLiteral("VERSAO")).SetInteger(FTrib->GetVERSAO());
        }
        q.Open();
        // Um UPDATE ... RETURNING sem linha devolve uma linha de NULLs.
        const bool gravou = !q.IsEmpty() && !q.Fields(0).IsNull();
        // The ID is read from the result before the query closes; an update already knows it.
        if (FModo == 1)
            id = gravou ? q.Fields(0).AsInteger() : 0;
        else
            id = FTrib->GetID();
        q.Close();
        if (!gravou) {
            // Ends the transaction before the warning is shown, so it does not stay open while the
            // user reads the message.
            transacao.Desfaz();
            return aviso(__LINE__, AvisoConflitoTrib());
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        if (TQuorDB::ConflitoDeBloqueio(e)) return aviso(__LINE__, AvisoConflitoTrib());
        LancaErroMetodo(ClasseTribModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar regras fiscais!"),
                        TextoErro(e));
    }
    // Cleared only after the commit; any earlier, another read could put the old rows back in the
    // cache.
    TQuorDB::LimpaCacheLista(QStringLiteral("TRIB"));
    return true;
}

// The model keeps its mode, ID and rule between calls, so sharing one instance between screens
// would mix their settings.
std::shared_ptr<ITribModel> NovoTribModel()
{
    return NovaInstancia<ITribModel, TTribModel>();
}
