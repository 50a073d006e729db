#pragma once
// Partes iguais dos modelos da NF, do CT-e e do MDF-e: o comando condicional
// que muda a situação (UPDATE ... RETURNING ID), a montagem do SQL em linhas e
// a procura do documento pela chave de acesso.
#include <QString>
#include <QStringList>

class TQuorDB;
class TQuorQuery;

namespace DocumentoComum {

// Roda o comando condicional já montado em db.Query e confirma; true quando
// o RETURNING devolveu a linha. No erro do banco desfaz e lança com a classe,
// o método, a linha e a frase.
bool RodaCondicional(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase);

// Troca o SQL de q pelas linhas dadas.
void PoeSQL(TQuorQuery& q, const QStringList& linhas);

// ID do primeiro documento da tabela (nome fixo do programa, nunca entrada do
// usuário) com a chave de acesso; 0 quando a chave não tem 44 dígitos ou não
// há documento com ela. No erro do banco lança com a classe e a frase.
int IdPorChave(const QString& tabela, const QString& chave, const QString& classe, const QString& frase);

} // namespace DocumentoComum
