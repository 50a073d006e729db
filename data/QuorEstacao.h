#pragma once
// Quem é esta estação: a identidade da instalação do programa neste
// computador, dona das notas que ela faz. O nome da máquina serve só para o
// texto mostrado ao usuário.
//
// A identidade é um identificador aleatório feito na primeira partida e
// guardado no arquivo ".\Estacao.id" da pasta do programa, junto com a
// identidade do computador em que foi feito. A pasta copiada ou clonada para
// outro computador (outra identidade) faz e grava o seu na primeira partida
// lá: duas estações vivas nunca têm o mesmo.
#include <QByteArray>
#include <QString>

class TQuorDB;

// Identificador desta estação (o que fica gravado como dono de uma nota).
QString IdDaEstacao();
// Nome desta estação para as mensagens (o nome da máquina).
QString NomeDaEstacao();

// Registra (ou atualiza) esta estação na tabela ESTACOES: o nome para os
// textos, a identidade do computador e a hora em que foi vista. Roda na
// partida, depois da estrutura do banco; lança a falha do banco.
void RegistraEstacao(TQuorDB& db);

// O nome registrado da estação com esse identificador; "" quando não há.
QString NomeDaEstacaoRegistrada(TQuorDB& db, const QString& id);

// As marcas que o programa deixa na pasta dele (o DANFCe a entregar) dizem
// em que computador foram postas: uma pasta copiada para outro computador
// leva as marcas do caixa de lá, que não são desta estação.
// O texto que identifica este computador numa marca (linhas "MAQUINA=" e "REDE=").
QByteArray MarcaDestaMaquina();
// A marca foi posta em outro computador? A que não diz o computador (de uma
// versão anterior do programa) é desta pasta: false.
bool MarcaDeOutraMaquina(const QByteArray& texto);
// A marca diz que foi posta neste computador? (A que não diz: false.)
bool MarcaDestaMaquinaNoTexto(const QByteArray& texto);
