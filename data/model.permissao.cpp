/*
 * Loads and stores the per-user rights, held in memory as a bit set and in the database as one row
 * per user and right. Loading starts from the default set and lets each stored row switch its own
 * bit on or off, so a right without a row keeps its default. Saving writes a single right and does
 * not touch sets already loaded; a caller sees the change after calling carrega again.
 */
#include "data/model.permissao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"

namespace {

const QString ClassePermissaoModel = QStringLiteral("TPermissaoModel");

} // namespace

// The position is the TPermissao value, so the order here must follow the enum and
// PermissaoPadrao.
const std::array<QString, QuantidadePermissoes> NomePermissao = {
    QStringLiteral("Cadastrar usuários"), QStringLiteral("Ver a auditoria"), QStringLiteral("Ver o balanço"),
    QStringLiteral("Dar desconto"), QStringLiteral("Dar acréscimo"),
};

TPermissoes PermissoesPadrao()
{
    TPermissoes p = 0;
    // With the current table, indexes 2, 3 and 4 are on: 4 + 8 + 16 = 28.
    for (int i = 0; i < QuantidadePermissoes; ++i)
        if (PermissaoPadrao[size_t(i)]) p |= TPermissoes(1) << i;
    return p;
}

TPermissoes TPermissaoModel::carrega(int idUsuario)
{
    TPermissoes p = PermissoesPadrao();
    if (idUsuario <= 0) return p;
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT PERMISSAO, ATIVO FROM PERMISSOES WHERE ID_USUARIO = :ID_USUARIO"));
        db.Query.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
        db.Query.Open();
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            const int i = db.Query.FieldByName(QStringLiteral("PERMISSAO")).AsInteger();
            // A row whose number is outside the known rights is ignored; shifting by a negative or
            // too large count would be undefined.
            if (i < 0 || i >= QuantidadePermissoes) continue;
            // Starting from 28, a row (3, false) clears 8 and gives 20; a further row (0, true)
            // sets 1 and gives 21.
            if (db.Query.FieldByName(QStringLiteral("ATIVO")).AsBoolean()) p |= TPermissoes(1) << i;
            else p &= ~(TPermissoes(1) << i);
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        throw EQuor(Local(ClassePermissaoModel, QStringLiteral("carrega"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao carregar as permissões do usuário!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    return p;
}

bool TPermissaoModel::salvar(int idUsuario, int permissao, bool ativo)
{
    if (idUsuario <= 0) {
        Tools->Aviso(Local(ClassePermissaoModel, QStringLiteral("salvar"), __LINE__),
                     QStringLiteral("Não foi informado o usuário para salvar a permissão!"));
        return false;
    }
    TQuorDB db;
    try {
        TTransacao transacao(db);
        // MATCHING on user and right makes a second save of the same pair update its row instead
        // of adding another.
        db.Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO PERMISSOES(ID_USUARIO, PERMISSAO, ATIVO)\n"
                                       "VALUES(:ID_USUARIO, :PERMISSAO, :ATIVO)\n"
                                       "MATCHING(ID_USUARIO, PERMISSAO)"));
        db.Query.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
        db.Query.ParamByName(QStringLiteral("PERMISSAO")).SetInteger(permissao);
        db.Query.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
        db.Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        throw EQuor(Local(ClassePermissaoModel, QStringLiteral("salvar"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao salvar a permissão do usuário!") + QuebraMensagem +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    return true;
}

std::shared_ptr<IPermissaoModel> NovoPermissaoModel()
{
    return NovaInstancia<IPermissaoModel, TPermissaoModel>();
}
