#pragma once
// Partes comuns dos modelos da NF: aviso com o local, desfazer e lançar o erro
// do banco, e o avanço do contador de números de um modelo. O desfazer sozinho
// é o DesfazTransacao de data/QuorDB.h.
#include <QDateTime>
#include <QString>
#include <exception>

class TQuorDB;
class TQuorQuery;

namespace NFComum {

// Aviso do Tools com o título "classe - método: Linha: n".
void AvisoNF(const QString& classe, const QString& metodo, int linha, const QString& mensagem);
// Desfaz e lança EQuor com três linhas (unidas por CR): o local, a frase e
// "Erro: " com o texto do erro pego.
[[noreturn]] void Falha(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
                        const std::exception& e);
// O mesmo sem desfazer: a transação é de quem chama (uma parte gravada na
// transação dele), e só ele a desfaz.
[[noreturn]] void FalhaNaTransacao(const QString& classe, const QString& metodo, int linha, const QString& frase,
                                   const std::exception& e);

// O próximo número do modelo passa a ser pelo menos `proximo`: a linha do
// CONFIG só sobe (nunca volta atrás, mesmo que outra estação a tenha avançado
// nesse meio tempo) e a memória do Config fica com o valor do banco. Num banco
// sem a linha, ela é criada com `proximo`. Conexão e transação próprias;
// lança no erro do banco.
void AtualizaContadorNF(int modelo, int proximo);
// Depois de confirmar uma nota nova cujo número veio da reserva do contador:
// a própria reserva já deixou o contador do banco em numero + 1, na mesma
// transação da nota; só a memória acompanha (sem outra conexão nem outra
// confirmação).
void LembraContadorNF(int modelo, int proximo);

// O instante de agora no fuso do estado da empresa, com a máquina em qualquer fuso.
QDateTime AgoraNaUFDaEmpresa();

// Data e hora de agora no relógio do estado da empresa nos parâmetros `data` e
// `hora`: a data de cadastro ou de alteração de um documento é o dia do estado,
// não o do servidor do banco nem o da máquina.
void PoeAgoraNaUF(TQuorQuery& q, const QString& data, const QString& hora);

} // namespace NFComum
