#pragma once
// Quem é esta estação: a identidade da instalação do programa neste
// computador, dona das notas que ela faz. O nome da máquina serve só para o
// texto mostrado ao usuário.
//
// A identidade é um identificador aleatório feito na primeira partida e
// guardado no arquivo ".\Estacao.id" da pasta do programa, junto com a
// identidade do computador em que foi feito e a ficha da última partida (a
// que a linha da estação no banco tem). A pasta copiada para outro
// computador (outra identidade) faz e grava o seu na primeira partida lá; a
// cópia no mesmo computador ou na imagem do disco de outro caixa é separada
// pela ficha (RegistraEstacao).
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class TQuorDB;
class TQuorQuery;

// Identificador desta estação (o que fica gravado como dono de uma nota).
QString IdDaEstacao();
// Nome desta estação para as mensagens (o nome da máquina).
QString NomeDaEstacao();

// Registra (ou atualiza) esta estação na tabela ESTACOES: o nome para os
// textos, a identidade do computador e a hora em que foi vista, e anuncia
// este processo no servidor (PosseDoProcesso). Roda na partida, depois da
// estrutura do banco; lança a falha do banco.
// Qual cópia de uma instalação é a original decide a história dela: a cada
// partida a pasta troca a ficha da linha da estação pela próxima, por
// comparação e troca; a pasta cuja ficha a linha não tem mais é a cópia
// (parta ela antes ou depois da outra), e também a pasta aberta enquanto
// outra pasta com a mesma identidade está aberta no servidor. A cópia ganha
// uma identidade sua, e nada da outra fica com ela. Devolve então o aviso
// para a loja (uma vez, nesta partida), com a identidade que a pasta tinha
// em idAnterior; "" no caso de sempre.
QString RegistraEstacao(TQuorDB& db, QString* idAnterior = nullptr);

// A posse deste processo ("<estação>/<pid>@<conexão>"): o que fica gravado
// numa coisa que ele toma (uma nota em transmissão). Vale enquanto a
// conexão de vida do processo com o banco vive: o servidor a lista (e o
// texto dela, em MON$CONTEXT_VARIABLES) enquanto o processo existe, em
// qualquer computador, e a tira quando ele some. A conexão perdida (o
// servidor reiniciado) é reaberta aqui, com outra posse.
QString PosseDoProcesso();
// Condição SQL: a posse na coluna dada está viva no servidor. A gravada sem
// a conexão (de uma versão anterior do programa) conta como viva: só o
// prazo de quem a usa a solta.
QString PosseVivaNoServidor(const QString& coluna);
// Das posses dadas, as mortas: as que têm a conexão (com "@") e que o
// servidor não lista mais. A posse vista viva há pouco (nesta consulta ou
// numa anterior deste processo, dentro de PrazoPosseVistaViva) conta como
// viva sem perguntar de novo: o servidor só é consultado (na transação de
// `q`) quando há alguma posse que ele não confirmou há pouco. Consultar as
// conexões vivas faz o servidor fotografar todas as conexões do banco, o que
// custa caro e cresce com as estações; a posse que morreu depois de vista
// viva só é dita morta passado o prazo (quem a pergunta a cada venda a solta
// um pouco mais tarde, nunca antes de ela morrer).
QSet<QString> PossesMortasNoServidor(TQuorQuery& q, const QStringList& posses);
constexpr int PrazoPosseVistaVivaSegundos = 30;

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

// As marcas dizem também a estação que as pôs (linha "ESTACAO="): uma cópia
// da pasta leva as marcas da estação de lá, que não são desta.
// O texto que identifica esta estação e este computador numa marca.
QByteArray MarcaDestaEstacao();
// A estação que pôs a marca ("" quando ela não diz: de uma versão anterior).
QString EstacaoDaMarca(const QByteArray& texto);
// A marca é de outra estação? A que não diz a estação segue a regra do
// computador (MarcaDeOutraMaquina).
bool MarcaDeOutraEstacao(const QByteArray& texto);
