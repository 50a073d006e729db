#pragma once
// Partes comuns dos modelos de clientes e fornecedores: a lista de colunas do
// SELECT e a cópia do resultado para o conjunto de dados da tela.
#include <QString>
#include <QStringList>
#include <exception>

class QStandardItemModel;
class TQuorQuery;

namespace ListaCadastro {

// "SELECT " + colunas unidas por ", "; "DOCUMENTO" vira a expressão que
// escolhe o CNPJ ou, sem ele, o CPF. Nomes que não são colunas simples (nem
// "*") lançam EQuor.
QString Selecao(const QStringList& colunas);
// "ORDER BY " + colunas.
QString Ordem(const QStringList& colunas);
// Substitui o conteúdo do destino pelas linhas e colunas da consulta aberta;
// o cabeçalho de cada coluna é o nome do campo.
void CopiaParaDados(const TQuorQuery& q, QStandardItemModel& destino);

} // namespace ListaCadastro
