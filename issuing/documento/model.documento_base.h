#pragma once
// O que todo modelo de documento (NF, CT-e, MDF-e, eventos, envio) usa: o
// aviso com o local, desfazer e lançar o erro do banco, e o instante de agora
// no fuso do estado da empresa. O desfazer sozinho é o DesfazTransacao de
// data/QuorDB.h. Os modelos da NF seguem chamando pelos nomes de NFComum
// (issuing/nfe/model.nf_comum.h), que apontam para cá.
#include <QDateTime>
#include <QString>
#include <exception>

class TQuorDB;
class TQuorQuery;

namespace DocumentoComum {

// Aviso do Tools com o título "classe - método: Linha: n".
void Aviso(const QString& classe, const QString& metodo, int linha, const QString& mensagem);
// Desfaz e lança EQuor com três linhas (unidas por CR): o local, a frase e
// "Erro: " com o texto do erro pego. Um erro do banco segue como EBanco, com
// os códigos do Firebird.
[[noreturn]] void Falha(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
                        const std::exception& e);
// O mesmo sem desfazer: a transação é de quem chama (uma parte gravada na
// transação dele), e só ele a desfaz.
[[noreturn]] void FalhaNaTransacao(const QString& classe, const QString& metodo, int linha, const QString& frase,
                                   const std::exception& e);

// O instante de agora no fuso do estado da empresa, com a máquina em qualquer fuso.
QDateTime AgoraNaUFDaEmpresa();

// Data e hora de agora no relógio do estado da empresa nos parâmetros `data` e
// `hora`: a data de cadastro ou de alteração de um documento é o dia do estado,
// não o do servidor do banco nem o da máquina.
void PoeAgoraNaUF(TQuorQuery& q, const QString& data, const QString& hora);

} // namespace DocumentoComum
