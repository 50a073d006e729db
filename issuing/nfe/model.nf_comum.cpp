/*
 * Keeps the next-number counter of a fiscal model in step between its CONFIG row and the Config in
 * memory, the row only rising and the memory following it.
 */
#include "issuing/nfe/model.nf_comum.h"

#include "data/FirebirdCliente.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "data/QuorConfigPapel.h"
#include "platform/EstadosBR.h"

#include <algorithm>

namespace NFComum {

void AtualizaContadorNF(int modelo, int proximo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    const QString campo = QStringLiteral("NF_NUMERO_%1").arg(modelo);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.ClearSQL();
    // The comparison is part of the UPDATE, so a higher value from another station survives: with
    // 150 stored and proximo 120 no row matches, while a stored 100 becomes 120.
    q.AddSQL(QStringLiteral("UPDATE CONFIG SET VALOR = :VALOR"));
    q.AddSQL(QStringLiteral(" WHERE CAMPO = :CAMPO AND CAST(VALOR AS INTEGER) < :NUMERO"));
    q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(proximo));
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(proximo);
    q.ExecSQL();
    db.Conexao.Commit();

    // No updated row can mean a higher counter or a missing one; reading it back tells them apart.
    QString atual;
    db.getConfig(campo, atual);
    if (atual.trimmed().isEmpty()) {
        db.setConfig(campo, QString::number(proximo));
        atual = QString::number(proximo);
    }
    if (Config) Config->LembraNFNumero(modelo, std::max(proximo, Tools->SoNumerosInt(atual)));
}

void LembraContadorNF(int modelo, int proximo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    if (Config) Config->LembraNFNumero(modelo, proximo);
}

} // namespace NFComum
