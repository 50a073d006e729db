#pragma once
// Partes iguais dos modelos da NF, do CT-e e do MDF-e: o comando condicional
// que muda a situação (UPDATE ... RETURNING ID), a montagem do SQL em linhas e
// a procura do documento pela chave de acesso e as cópias da clonagem.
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

// Clonagem. Os nomes de tabela e de coluna que entram no texto do SQL são
// constantes de quem chama ou vêm do catálogo do banco, nunca do usuário.

// Colunas guardadas da tabela (fora as deixadas de fora, separadas por
// vírgula, e as calculadas e as do sistema), na ordem da tabela, unidas por
// ", ". Lê com q (uma consulta de quem chama, livre).
QString ColunasCopiaveis(TQuorQuery& q, const QString& tabela, const QString& excluidas);

// Cada linha da tabela com colunaPai = idAntigo ganha uma gêmea (com ID novo)
// com colunaPai = idNovo, na ordem dos IDs. Usa db.Query2; nada com colunas
// vazias.
void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
                 int idAntigo);

// Copia a linha idLinha para o pai novo; o ID da linha nova (0 quando
// nenhuma ou com colunas vazias). Usa db.Query2.
int CopiaLinha(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
               int idLinha);

} // namespace DocumentoComum
