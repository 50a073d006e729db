/*
 * Normalises a user's name, password and last access before storing them, and creates users.
 */
#include "masterdata/dbo.usuario.h"

#include "data/QuorCore.h"

void TUsuario::SetNOME(const QString& valor)
{
    FNOME = Tools->LimpaTexto(valor, true, 30);
}

void TUsuario::SetSENHA(const QString& valor)
{
    int ini = 0;
    int fim = int(valor.size());
    while (ini < fim && valor[ini].unicode() < 33) ++ini;
    while (fim > ini && valor[fim - 1].unicode() < 33) --fim;
    // Trimming precedes the cut, so leading blanks don't use up the 100; only blanks give empty
    // text.
    FSENHA = valor.mid(ini, fim - ini).left(100);
}

void TUsuario::SetULTIMO_ACESSO(const QDateTime& valor)
{
    if (valor > QDateTime::currentDateTime()) return;
    FULTIMO_ACESSO = valor;
}

std::shared_ptr<IUsuario> NovoUsuario()
{
    return NovaInstancia<IUsuario, TUsuario>();
}
